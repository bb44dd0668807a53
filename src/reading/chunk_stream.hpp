#pragma once

// The input as a stream of chunks: pulled from a ByteSource into the buffers of a pool, held
// while some reader may still look at them, given back behind the readers. Where each chunk
// begins (its offset, line and column) is kept with it, so a position anywhere in a chunk
// still held can be told exactly however many chunks went before it.

#include "reading/byte_source.hpp"
#include "reading/chunk_pool.hpp"
#include "reading/failures.hpp"
#include "reading/line_count.hpp"
#include "reading/read_settings.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct StreamChunk {
  ChunkBuffer buffer;
  std::uint64_t offset = 0; // of the chunk's first byte in the input
  std::size_t size = 0;
  LineCount before; // the count up to the chunk's first byte

  // The chunk's own bytes, after the buffer's room for carried ones.
  char* data(const ChunkPool& pool) const { return buffer.bytes + pool.sizes.carry; }
  std::uint64_t end() const { return offset + size; }
};

struct ChunkStream {
  ByteSource source;
  ChunkPool pool;
  std::deque<StreamChunk> held; // read and not given back, in input order
  LineCount count;              // up to the end of the last chunk read
  bool ended = false;           // the source said it has no more
  int error = 0;                // the source's error code, when a pull failed
  // Hears the bytes read so far after each chunk (for a progress line).
  std::function<void(std::uint64_t)> read;
};

ChunkStream makeChunkStream(ByteSource source, const ChunkSizes& sizes);

// What pulling a chunk came to.
enum class Pull : unsigned char {
  Chunk,    // a chunk was read: held.back()
  End,      // the input has ended (or its source failed: error says so)
  NoBuffer, // every buffer of the pool is held
};

// Reads the next chunk into a buffer of the pool, counting its lines. Allocation may throw
// std::bad_alloc.
Pull pullChunk(ChunkStream& stream);

// Gives back to the pool every held chunk that ends at or before offset.
void releaseBefore(ChunkStream& stream, std::uint64_t offset);

// Gives back every held chunk.
void releaseAll(ChunkStream& stream);

// The held chunk that holds the byte at offset; nullptr when none does.
const StreamChunk* chunkAt(const ChunkStream& stream, std::uint64_t offset);

// The position of the byte at offset, which is in a held chunk or is the offset after the last
// chunk read.
Position positionOf(const ChunkStream& stream, std::uint64_t offset);

// Copies tail, the unfinished end of what a reader looked at last (at most pool.sizes.carry
// bytes, anywhere but in next's chunk), into next's buffer right before its chunk, and
// returns the bytes a reader sees: tail, then the chunk, end to end.
std::string_view carryInto(const ChunkStream& stream, const StreamChunk& next,
                           std::string_view tail);

// Reads chunks until the root element's start tag is found (findRoot's reading of the prolog,
// the same as over the whole input): every byte read gathers in head, and no chunk is held
// once it returns. On success root is the root's offset in head; on a failure of the prolog,
// the outcome says where. A failure is taken once the input has ended, or once head has reached 1
// MiB and the same failure came at half that size: the prolog is read whole only while it may still
// end.
ReadOutcome findRootInStream(ChunkStream& stream, std::string& head, std::uint64_t& root,
                             std::vector<std::string>* declared, ConversionAdvice advice);
