/*
 * Pulls the input into pooled buffers and queues the chunks in input order, each with the line
 * count at its start. Readers look up bytes and positions in the held chunks and release those
 * behind them; until they do, the pool's size limits how far pulling can go. The search for the
 * root instead gathers the chunks into one string.
 */
#include "reading/chunk_stream.hpp"

#include "reading/prolog.hpp"

#include <cstring>

ChunkStream makeChunkStream(ByteSource source, const ChunkSizes& sizes) {
  ChunkStream stream;
  stream.source = source;
  stream.pool = makeChunkPool(sizes);
  return stream;
}

Pull pullChunk(ChunkStream& stream) {
  if (stream.ended)
    return Pull::End;
  ChunkBuffer buffer;
  if (!takeBuffer(stream.pool, buffer))
    return Pull::NoBuffer;
  char* const into = buffer.bytes + stream.pool.sizes.carry;
  const Pulled pulled = stream.source.pull(stream.source.context, into, stream.pool.sizes.chunk);
  // An error drops whatever bytes came with it. Either way ended is set, so later calls return End
  // without asking the source again.
  if (pulled.error != 0 || pulled.bytes == 0) {
    giveBack(stream.pool, buffer);
    stream.ended = true;
    stream.error = pulled.error;
    return Pull::End;
  }
  StreamChunk& chunk = stream.held.emplace_back();
  chunk.buffer = buffer;
  chunk.offset = stream.count.offset;
  chunk.size = pulled.bytes;
  // Taken before countLines moves the count past this chunk.
  chunk.before = stream.count;
  countLines(stream.count, std::string_view(into, pulled.bytes));
  if (stream.read)
    stream.read(stream.count.offset);
  return Pull::Chunk;
}

void releaseBefore(ChunkStream& stream, std::uint64_t offset) {
  // A chunk that offset falls inside stays: with chunks 0 to 4 and 4 to 8, offset 6 releases only
  // the first.
  while (!stream.held.empty() && stream.held.front().end() <= offset) {
    giveBack(stream.pool, stream.held.front().buffer);
    stream.held.pop_front();
  }
}

void releaseAll(ChunkStream& stream) {
  while (!stream.held.empty()) {
    giveBack(stream.pool, stream.held.front().buffer);
    stream.held.pop_front();
  }
}

const StreamChunk* chunkAt(const ChunkStream& stream, std::uint64_t offset) {
  // Few chunks are held: the newest are looked at first, where readers mostly are.
  for (auto it = stream.held.rbegin(); it != stream.held.rend(); ++it)
    if (offset >= it->offset && offset < it->end())
      return &*it;
  return nullptr;
}

Position positionOf(const ChunkStream& stream, std::uint64_t offset) {
  if (const StreamChunk* chunk = chunkAt(stream, offset))
    return positionIn(chunk->before, std::string_view(chunk->data(stream.pool), chunk->size),
                      static_cast<std::size_t>(offset - chunk->offset));
  return positionAfter(stream.count);
}

std::string_view carryInto(const ChunkStream& stream, const StreamChunk& next,
                           std::string_view tail) {
  char* const chunk = next.data(stream.pool);
  // A tail longer than the carry room would be copied to before the buffer's start. With carry 8
  // and a tail of 3, it fills bytes 5 to 7 and the chunk follows at 8.
  if (!tail.empty())
    std::memmove(chunk - tail.size(), tail.data(), tail.size());
  return std::string_view(chunk - tail.size(), tail.size() + next.size);
}

ReadOutcome findRootInStream(ChunkStream& stream, std::string& head, std::uint64_t& root,
                             std::vector<std::string>* declared, ConversionAdvice advice) {
  // Past the root's '<', enough bytes that no look at the first bytes for a wide encoding can
  // read further.
  constexpr std::size_t margin = 16;
  constexpr std::size_t settled = std::size_t{1} << 20;
  head.clear();
  std::size_t tryAt = 1;
  ReadOutcome earlier;
  for (;;) {
    // The head holds every byte read: no chunk is held meanwhile.
    if (pullChunk(stream) == Pull::Chunk) {
      head.append(stream.held.back().data(stream.pool), stream.held.back().size);
      releaseAll(stream);
      if (head.size() < tryAt)
        continue;
    }
    // Each try parses the head from its start, so the next waits until it has doubled or the input
    // ends: one-byte chunks give tries at 1, 2, 4 and 8 bytes.
    tryAt = head.size() * 2;
    std::vector<std::string> names;
    std::size_t at = 0;
    ReadOutcome found = findRoot(head, at, declared ? &names : nullptr, advice);
    if (found.ok() && (stream.ended || head.size() >= at + margin)) {
      root = at;
      if (declared)
        *declared = std::move(names);
      return found;
    }
    // With full 1 MiB chunks, a failure at 1 MiB is only remembered; the same one at 2 MiB is
    // returned.
    if (!found.ok() &&
        (stream.ended || (head.size() >= settled && !earlier.ok() && earlier.line == found.line &&
                          earlier.column == found.column && earlier.message == found.message)))
      return found;
    earlier = std::move(found);
  }
}
