#include "reading/reading.hpp"

#include "reading/events.hpp"
#include "reading/pieces.hpp"
#include "reading/prolog.hpp"
#include "reading/stretch.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

// Reads the document in data, whose root element's start tag is at offset root, with one
// parser from there to the end.
ReadOutcome readInOnePass(std::string_view data, size_t root,
                          const std::vector<std::string>& declared, Martif& martif, bool anyRoot,
                          const ReadSettings& settings) {
  const std::string_view doc = data.substr(root);
  // Found now: once parsed, the input before the failure may be gone.
  const Position start = positionAt(data, root);
  Events e;
  e.binding.martif = &martif;
  e.binding.anyRoot = anyRoot;
  e.declared = &declared;
  e.lines.doc = doc;
  ReadOutcome outcome = readStretch(e, "", doc, doc, true, settings, [&](size_t n) {
    countEntryLines(e.lines, n);
    if (settings.parsed)
      settings.parsed(data.substr(0, root + n));
    return true;
  });
  if (!outcome.ok() && outcome.ended != Ended::outOfMemory) {
    const Position at = shiftedBy({outcome.line, outcome.column}, start);
    outcome.line = at.line;
    outcome.column = at.column;
  }
  outcome.rootRead = e.binding.rootRead;
  if (settings.facts)
    addFacts(*settings.facts, e.binding.facts, start.line);
  return outcome;
}

ReadOutcome readDocument(std::string_view data, Martif& martif, bool anyRoot,
                         const ReadSettings& settings) {
  size_t root = 0;
  std::vector<std::string> declared;
  if (ReadOutcome found = findRoot(data, root, &declared, settings.conversionAdvice); !found.ok())
    return found;
  ReadOutcome outcome;
  if (!anyRoot && readInPieces(data, root, declared, martif, settings, outcome))
    return outcome;
  return readInOnePass(data, root, declared, martif, anyRoot, settings);
}

ReadOutcome read(std::string_view data, Martif& martif, bool anyRoot,
                 const ReadSettings& settings) {
  try {
    return readDocument(data, martif, anyRoot, settings);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}

} // namespace

ReadSettings settingsFor(size_t size, unsigned processors) {
  ReadSettings settings;
  constexpr size_t mib = size_t{1} << 20;
  if (size < 4 * mib)
    return settings;
  settings.threads = std::max(processors, 1u);
  // Many pieces a thread, so that one slow piece leaves the others work, and small enough
  // that the input's pages behind the reading go back to the system soon.
  settings.pieceSize = std::clamp(size / (size_t{32} * settings.threads), mib, 16 * mib);
  return settings;
}

ReadOutcome readMartif(std::string_view data, Martif& martif, const ReadSettings& settings) {
  return read(data, martif, false, settings);
}

ReadOutcome readAnyRoot(std::string_view data, Martif& martif, const ReadSettings& settings) {
  return read(data, martif, true, settings);
}
