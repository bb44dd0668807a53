/*
 * Builds the outcomes a reading can end with, and works out 1-based lines and columns of the whole
 * buffer from byte offsets or from a parser's own count.
 */
#include "reading/outcome/outcome.hpp"

#include "text/line_ends.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <utility>

namespace tbx2glossary {

using namespace detail;

ReadOutcome failedAt(std::uint64_t line, std::uint64_t column, Fault fault) {
  ReadOutcome outcome;
  outcome.ended = Ended::failed;
  outcome.line = line;
  outcome.column = column;
  outcome.fault = std::move(fault);
  return outcome;
}

ReadOutcome endedAs(Ended how) {
  ReadOutcome outcome;
  outcome.ended = how;
  return outcome;
}

Position positionAt(std::string_view data, size_t offset) {
  // An offset past the end counts as the end of data.
  std::string_view before = data.substr(0, std::min(offset, data.size()));
  if (before.starts_with("\xEF\xBB\xBF"))
    before.remove_prefix(3);
  Position pos;
  pos.line += lineEnds(before);
  pos.column = characters(before.substr(lastLineStart(before))) + 1;
  return pos;
}

Position shiftedBy(Position position, Position start, std::uint64_t lead) {
  // Only the parser's first line shares a line with start, so later columns stand; tested before
  // line is shifted. With start 5:10 and lead 4, 1:7 becomes 5:12.
  if (position.line <= 1)
    position.column = position.column - lead + start.column - 1;
  position.line += start.line - 1;
  return position;
}

} // namespace tbx2glossary
