#include "reading/events/entry_lines.hpp"

#include "text/line_ends.hpp"

#include <algorithm>

void countEntryLines(EntryLines& lines, size_t upTo) {
  const size_t end = lines.base + lines.doc.size();
  upTo = std::min(upTo, end);
  // A CR that an LF follows, or may follow in bytes not read yet, is left for the next count:
  // CR LF ends one line. One before anything else is a line end of its own.
  if (upTo > lines.counted && upTo > lines.base && lines.doc[upTo - 1 - lines.base] == '\r' &&
      (upTo == end || lines.doc[upTo - lines.base] == '\n'))
    --upTo;
  // Once a part is gone, a CR at its very end may still wait for the next part's first byte:
  // moveEntryLines counts it.
  if (!lines.open || upTo <= lines.counted || lines.counted < lines.base)
    return;
  lines.ends += lineEnds(lines.doc.substr(lines.counted - lines.base, upTo - lines.counted));
  lines.counted = upTo;
}

void moveEntryLines(EntryLines& lines, std::string_view doc, size_t base) {
  countEntryLines(lines, base);
  // A CR left for the next count ends the part before: with an LF first in this part it ends
  // one line, alone it ends one too.
  if (lines.open && lines.counted < base) {
    ++lines.ends;
    lines.counted = !doc.empty() && doc.front() == '\n' ? base + 1 : base;
  }
  lines.doc = doc;
  lines.base = base;
}

std::uint64_t entryStartLine(EntryLines& lines, size_t at, std::uint64_t endLine) {
  if (lines.line != 0)
    return lines.line;
  countEntryLines(lines, at);
  return endLine - lines.ends;
}
