#pragma once

// A small pool of buffers that the input is read into, chunk by chunk, and that are used again:
// handed out, filled, read, taken back. It knows nothing of XML. Every buffer has room before
// its chunk for the unfinished end of the chunk before it, so that a reader always sees a
// token whole in one buffer as long as it is no longer than that room.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The sizes that matter to reading in chunks: parameters, so that tests can read with chunks of
// a byte and limits of a few bytes what the program reads with megabytes.
struct ChunkSizes {
  // Bytes one read asks for.
  std::size_t chunk = std::size_t{1} << 20;
  // Buffers in the pool: bounds the input held at once to about buffers * (chunk + carry).
  std::size_t buffers = 8;
  // The longest unfinished token carried from one buffer into the next; a longer one goes to
  // the reader that can take it in parts.
  std::size_t carry = std::size_t{64} << 10;
  // Bytes expat is given at a time, and the most its buffer may hold: a token left unfinished
  // and the next slice. No call to expat may be given an int's worth of bytes or more.
  std::size_t expatSlice = std::size_t{1} << 20;
  std::size_t expatMost = std::size_t{1} << 30;
  // Every buffer is overwritten as it goes back to the pool: a test mode, so that a reader
  // that looks at a buffer after giving it back reads garbage and is caught.
  bool scribble = false;
};

// One buffer of the pool, as handed out: room for carry bytes, then the chunk.
struct ChunkBuffer {
  unsigned index = 0;
  char* bytes = nullptr; // carry + chunk bytes
};

struct ChunkPool {
  ChunkSizes sizes;
  std::vector<std::unique_ptr<char[]>> store; // made as first needed
  std::vector<unsigned> free;                 // indices into store, last handed out first
  unsigned handedOut = 0;
};

// A pool of sizes.buffers buffers, none made yet.
ChunkPool makeChunkPool(const ChunkSizes& sizes);

// A buffer from the pool, false when all are handed out. Allocates a buffer the first time
// it is handed out (std::bad_alloc when memory runs out).
bool takeBuffer(ChunkPool& pool, ChunkBuffer& buffer);

// Takes buffer back, overwriting it first when the pool scribbles.
void giveBack(ChunkPool& pool, const ChunkBuffer& buffer);

// Bytes a buffer of the pool spans.
inline std::size_t bufferBytes(const ChunkPool& pool) {
  return pool.sizes.carry + pool.sizes.chunk;
}
