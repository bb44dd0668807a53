#include "reading/events/entry_lines.hpp"

#include "text/line_ends.hpp"

#include <algorithm>

namespace tbx2glossary::detail {

void countEntryLines(EntryLines& lines, size_t upTo) {
  upTo = std::min(upTo, lines.doc.size());
  // A CR that an LF follows, or may follow in bytes not read yet, is left for the next count:
  // CR LF ends one line.
  if (upTo > lines.counted && lines.doc[upTo - 1] == '\r' &&
      (upTo == lines.doc.size() || lines.doc[upTo] == '\n'))
    --upTo;
  if (!lines.open || lines.askReader || upTo <= lines.counted)
    return;
  lines.ends += lineEnds(lines.doc.substr(lines.counted, upTo - lines.counted));
  lines.counted = upTo;
}

std::uint64_t entryStartLine(EntryLines& lines, size_t at, std::uint64_t endLine) {
  if (lines.askReader)
    return lines.line;
  countEntryLines(lines, at);
  return endLine - lines.ends;
}

} // namespace tbx2glossary::detail
