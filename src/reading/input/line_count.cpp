#include "reading/input/line_count.hpp"

#include "reading/fast/vector_scan.hpp"
#include "text/line_ends.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Moves pos over bytes, which follow a CR when afterCr.
void walk(Position& pos, bool afterCr, std::string_view bytes) {
  // An LF right after a CR belongs to its line end.
  if (afterCr && !bytes.empty() && bytes.front() == '\n')
    bytes.remove_prefix(1);
  if (const std::uint64_t ends = VectorScan::lineEnds(bytes.data(), bytes.size()); ends == 0) {
    pos.column += characters(bytes);
  } else {
    pos.line += ends;
    pos.column = characters(bytes.substr(lastLineStart(bytes))) + 1;
  }
}

// pos, of the byte at offset, less the column a byte-order mark at the input's start took,
// head being the input's first bytes.
Position withoutMark(Position pos, std::uint64_t offset, const char* head) {
  if (pos.line == 1 && offset >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0)
    --pos.column;
  return pos;
}

} // namespace

void countLines(LineCount& count, std::string_view chunk) {
  if (chunk.empty())
    return;
  for (std::size_t i = 0; count.offset + i < 3 && i < chunk.size(); ++i)
    count.head[count.offset + i] = chunk[i];
  walk(count.next, count.afterCr, chunk);
  count.afterCr = chunk.back() == '\r';
  count.offset += chunk.size();
}

Position positionIn(const LineCount& at, std::string_view chunk, std::size_t index) {
  Position pos = at.next;
  walk(pos, at.afterCr, chunk.substr(0, index));
  char head[3] = {at.head[0], at.head[1], at.head[2]};
  for (std::size_t i = 0; at.offset + i < 3 && i < chunk.size(); ++i)
    head[at.offset + i] = chunk[i];
  return withoutMark(pos, at.offset + index, head);
}

Position positionAfter(const LineCount& count) {
  return withoutMark(count.next, count.offset, count.head);
}
