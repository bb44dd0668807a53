/*
 * Builds the outcomes a reading ends with and the wording their messages quote. A fault known by
 * byte offset goes through failAt, where positionAt turns the offset into a line and column and
 * failedAt stores them; endings without a position come from endedAs. wrongRoot picks its advice
 * with equalsIgnoringCase and quotes the name through shownName. No state is kept between calls.
 */
#include "reading/outcome/outcome.hpp"

#include "text/line_ends.hpp"
#include "text/utf8.hpp"
#include "text/xml_chars.hpp"

#include <algorithm>

ReadOutcome failedAt(std::uint64_t line, std::uint64_t column, std::string message) {
  ReadOutcome outcome;
  outcome.ended = Ended::failed;
  outcome.line = line;
  outcome.column = column;
  outcome.message = std::move(message);
  return outcome;
}

ReadOutcome endedAs(Ended how) {
  ReadOutcome outcome;
  outcome.ended = how;
  switch (how) {
  case Ended::outOfMemory:
    outcome.message = "out of memory";
    break;
  case Ended::cancelled:
    outcome.message = "cancelled";
    break;
  case Ended::notSure:
    outcome.message = "not sure";
    break;
  case Ended::complete:
  case Ended::failed:
    break;
  }
  return outcome;
}

Position positionAt(std::string_view data, size_t offset) {
  std::string_view before = data.substr(0, std::min(offset, data.size()));
  if (before.starts_with("\xEF\xBB\xBF"))
    before.remove_prefix(3);
  Position pos;
  pos.line += lineEnds(before);
  pos.column = characters(before.substr(lastLineStart(before))) + 1;
  return pos;
}

Position shiftedBy(Position position, Position start, std::uint64_t lead) {
  // Only the parser's first line shares a line with start, so only its columns move. This must be
  // tested before line is shifted. Position 1:30 with lead 20 and start 5:8 becomes 5:17.
  if (position.line <= 1)
    position.column = position.column - lead + start.column - 1;
  position.line += start.line - 1;
  return position;
}

ReadOutcome failAt(std::string_view data, size_t offset, std::string message) {
  const Position pos = positionAt(data, offset);
  return failedAt(pos.line, pos.column, std::move(message));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // Passing both ends makes differing lengths unequal; only ASCII letters are folded.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string shownName(std::string_view name) {
  constexpr size_t most = 60;
  if (name.size() <= most)
    return std::string(name);
  size_t cut = most;
  // name[cut] is the first byte dropped. If it continues a character, the cut moves back to that
  // character's start, so no partial UTF-8 is quoted.
  while (cut > 0 && isContinuationByte(static_cast<unsigned char>(name[cut])))
    --cut;
  return std::string(name.substr(0, cut)) + "...";
}

std::string printable(std::string_view value) {
  constexpr size_t most = 40;
  std::string shown;
  for (const char c : value.substr(0, most))
    shown += c >= ' ' && c <= '~' ? c : '?';
  if (value.size() > most)
    shown += "...";
  return shown;
}

std::string wrongRoot(std::string_view name) {
  const std::string_view local = localName(name);
  const std::string message = "root element is <" + shownName(name) + ">, expected <martif>";
  if (equalsIgnoringCase(local, "tbx"))
    return message + ": a TBX 2019 (TBX v3) document? only TBX 2008 term bases (root <martif>) "
                     "are read; export the term base as TBX 2008";
  if (equalsIgnoringCase(local, "html"))
    return message + ": an HTML page, not a term base; save the .tbx file itself";
  return message + ": not a TBX term base";
}
