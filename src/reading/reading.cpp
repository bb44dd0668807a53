/*
 * Takes a term base from its bytes to records in two ways. One pulls chunks from a source, finds
 * the root and has readFromRoot read on into martif and the sink; an input in memory joins it with
 * pullMemory as source and appendEntries as sink, both handed their state through a void pointer.
 * The other, readOnePass, finds the root in the whole input and calls readStretch once on the
 * rest. In both, std::bad_alloc becomes an outcome and does not reach the caller.
 */
#include "reading/reading.hpp"

#include "reading/events/events.hpp"
#include "reading/pieces/pieces.hpp"
#include "reading/prolog/prolog.hpp"
#include "reading/stretch.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace tbx2glossary::detail {

namespace {

ReadOutcome read(ByteSource source, Martif& martif, const EntrySink& sink,
                 const ReadSettings& settings, int& sourceError) {
  try {
    Input input;
    input.source = source;
    input.progress = &settings.progress;
    std::string doc;
    Position start;
    std::vector<std::string> declared;
    ReadOutcome outcome = findRootInInput(input, doc, start, &declared, settings.chunks.chunk);
    if (outcome.ok())
      outcome = readFromRoot(input, doc, start, declared, martif, sink, settings);
    // Passed on whatever the outcome is, so that a failed pull can be told from a faulty document;
    // when memory runs out above, the caller's value stays as it was.
    sourceError = input.error;
    return outcome;
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}

// An input in memory, copied chunk by chunk into the reading's buffers; the caller hears of
// each part copied, which the reading never looks at again.
struct MemorySource {
  std::string_view data;
  size_t at = 0;
  const ParsedInput* parsed = nullptr;
};

Pulled pullMemory(void* context, char* buffer, size_t capacity) {
  MemorySource& source = *static_cast<MemorySource*>(context);
  const size_t n = std::min(capacity, source.data.size() - source.at);
  // An empty view may hold a null pointer, which memcpy must not be given even for 0 bytes.
  if (n > 0)
    std::memcpy(buffer, source.data.data() + source.at, n);
  source.at += n;
  // The caller hears the whole prefix copied so far, not the last chunk alone, and only after the
  // copy, since it may overwrite those bytes at once.
  if (*source.parsed)
    (*source.parsed)(source.data.substr(0, source.at));
  return {n, 0};
}

void appendEntries(void* context, std::vector<TermEntry>& entries) {
  std::vector<TermEntry>& to = static_cast<Martif*>(context)->MartifText.MartifBody.TermEntries;
  // The first batch hands over its whole buffer; later ones are moved in behind it entry by entry,
  // which keeps document order.
  if (to.empty())
    to = std::move(entries);
  else
    to.insert(to.end(), std::make_move_iterator(entries.begin()),
              std::make_move_iterator(entries.end()));
  entries.clear();
}

ReadOutcome readInMemory(std::string_view data, Martif& martif, const ReadSettings& settings) {
  MemorySource memory{data, 0, &settings.probes.parsed};
  int sourceError = 0;
  return read({pullMemory, &memory}, martif, {appendEntries, &martif}, settings, sourceError);
}

} // namespace

ReadSettings settingsFor(std::uint64_t size, unsigned processors) {
  ReadSettings settings;
  constexpr size_t mib = size_t{1} << 20;
  if (size != 0 && size < 4 * mib)
    return settings;
  settings.threads = std::max(processors, 1u);
  // Small pieces: what is held at once is two of them a thread, their bytes and records, about
  // 16 MiB of bytes on many processors. A term base of less than a few MiB a thread is cut
  // finer, so that every thread has several.
  const size_t most =
      std::clamp<size_t>((size_t{16} << 20) / (2 * settings.threads), 256 << 10, mib);
  settings.pieceSize = most;
  // With 16 processors most is 512 KiB; an input of 32 MiB then gives 32 MiB / 128 = 256 KiB,
  // about eight pieces a thread. An unknown size keeps most.
  if (size != 0)
    settings.pieceSize = static_cast<size_t>(
        std::clamp<std::uint64_t>(size / (8 * settings.threads), 128 << 10, most));
  return settings;
}

ReadOutcome readTermBase(ByteSource source, Martif& martif, const EntrySink& sink,
                         const ReadSettings& settings, int& sourceError) {
  return read(source, martif, sink, settings, sourceError);
}

ReadOutcome readMartif(std::string_view data, Martif& martif, const ReadSettings& settings) {
  return readInMemory(data, martif, settings);
}

ReadOutcome readOnePass(std::string_view data, Martif& martif, const ReadSettings& settings) {
  try {
    size_t root = 0;
    std::vector<std::string> declared;
    ReadOutcome outcome = findRoot(data, root, &declared);
    if (!outcome.ok())
      return outcome;
    const std::string_view doc = data.substr(root);
    const Position start = positionAt(data, root);
    EventListener listener;
    beginReading(listener, martif, settings, &declared);
    listener.lines.doc = doc;
    outcome = readStretch(listener, "", doc, true, settings, [&](size_t n) {
      countEntryLines(listener.lines, n);
      return true;
    });
    // The stretch began at the root, so its line and column are shifted by the root's own place;
    // an outcome of memory running out is left as it came.
    if (!outcome.ok() && outcome.ended != Ended::outOfMemory) {
      const Position at = shiftedBy({outcome.line, outcome.column}, start);
      outcome.line = at.line;
      outcome.column = at.column;
    }
    outcome.rootRead = listener.binding.rootRead;
    if (settings.facts)
      addFacts(*settings.facts, listener.binding.facts, start.line);
    return outcome;
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}

} // namespace tbx2glossary::detail
