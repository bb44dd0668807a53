#include "reading/entry_lines.hpp"

#include "text/line_ends.hpp"

#include <algorithm>

void beginEntryLines(EntryLines& lines, size_t at) {
  lines.open = true;
  lines.counted = at;
  lines.ends = 0;
}

void countEntryLines(EntryLines& lines, size_t upTo) {
  upTo = std::min(upTo, lines.doc.size());
  // A CR whose LF may follow is left for the next count: CR LF ends one line.
  if (upTo > lines.counted && lines.doc[upTo - 1] == '\r')
    --upTo;
  if (!lines.open || upTo <= lines.counted)
    return;
  lines.ends += lineEnds(lines.doc.substr(lines.counted, upTo - lines.counted));
  lines.counted = upTo;
}

std::uint64_t entryStartLine(EntryLines& lines, size_t at, std::uint64_t endLine) {
  countEntryLines(lines, at);
  return endLine - lines.ends;
}
