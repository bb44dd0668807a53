/*
 * Lends out buffers by index from a last-in, first-out free list, making a new one only when that
 * list is empty.
 */
#include "reading/chunk_pool.hpp"

#include <cstring>

ChunkPool makeChunkPool(const ChunkSizes& sizes) {
  ChunkPool pool;
  pool.sizes = sizes;
  // With a chunk of 0 a pull would ask for no bytes, and pullChunk would take the empty result as
  // the end of input.
  if (pool.sizes.chunk == 0)
    pool.sizes.chunk = 1;
  if (pool.sizes.buffers == 0)
    pool.sizes.buffers = 1;
  pool.store.reserve(pool.sizes.buffers);
  // Room for every index, so giveBack need not allocate.
  pool.free.reserve(pool.sizes.buffers);
  return pool;
}

bool takeBuffer(ChunkPool& pool, ChunkBuffer& buffer) {
  if (pool.free.empty()) {
    if (pool.store.size() == pool.sizes.buffers)
      return false;
    // Left uninitialised: every byte a reader looks at is read into it first.
    pool.store.push_back(std::unique_ptr<char[]>(new char[bufferBytes(pool)]));
    pool.free.push_back(static_cast<unsigned>(pool.store.size() - 1));
  }
  buffer.index = pool.free.back();
  buffer.bytes = pool.store[buffer.index].get();
  pool.free.pop_back();
  ++pool.handedOut;
  return true;
}

void giveBack(ChunkPool& pool, const ChunkBuffer& buffer) {
  if (pool.sizes.scribble)
    std::memset(buffer.bytes, '<', bufferBytes(pool));
  pool.free.push_back(buffer.index);
  --pool.handedOut;
}
