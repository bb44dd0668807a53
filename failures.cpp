/*
 * Turns what goes wrong in reading into a message and a position the user can find. positionAt
 * maps a byte offset to line and column, failAt joins one to a message, and shiftedBy moves a
 * position found in a piece to its place in the document. describe words expat's error codes,
 * looking at the bytes from the fault on for the name, entity or bad byte concerned. Names taken
 * from the document pass through shownName, so a long one cannot swell a message.
 */
#include "failures.hpp"

#include <algorithm>

// Line and column stay 0, as no place in the document is at fault; the flag tells this failure
// apart without its text.
ReadOutcome outOfMemory() {
  ReadOutcome outcome{false, 0, 0, "out of memory"};
  outcome.outOfMemory = true;
  return outcome;
}

// Counts the bytes that are not UTF-8 continuation bytes, so a two-byte letter counts once.
std::uint64_t characters(std::string_view text) {
  return static_cast<std::uint64_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

Position positionAt(std::string_view data, size_t offset) {
  std::string_view before = data.substr(0, std::min(offset, data.size()));
  if (before.starts_with("\xEF\xBB\xBF"))
    before.remove_prefix(3);
  Position pos;
  // CR LF, a lone CR and LF each end a line.
  size_t lineStart = 0;
  for (size_t end = before.find_first_of("\r\n"); end != std::string_view::npos;
       end = before.find_first_of("\r\n", lineStart)) {
    lineStart =
        end + (before[end] == '\r' && end + 1 < before.size() && before[end + 1] == '\n' ? 2 : 1);
    ++pos.line;
  }
  pos.column = characters(before.substr(lineStart)) + 1;
  return pos;
}

Position shiftedBy(Position position, Position start, std::uint64_t lead) {
  if (position.line <= 1)
    position.column = position.column - lead + start.column - 1;
  position.line += start.line - 1;
  return position;
}

ReadOutcome failAt(std::string_view data, size_t offset, std::string message) {
  const Position pos = positionAt(data, offset);
  return ReadOutcome{false, pos.line, pos.column, std::move(message)};
}

std::string_view localName(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The four-iterator std::equal compares lengths too, so a mere prefix does not match. Only ASCII
// letters are folded, whatever the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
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
  // name[cut] is the first byte dropped; while it continues a character, the cut moves back. With
  // a two-byte character at bytes 59 and 60, 59 bytes are kept.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(name.substr(0, cut)) + "...";
}

std::string printable(std::string_view value) {
  constexpr size_t most = 40;
  std::string shown;
  // Works byte by byte, so a two-byte character shows as two question marks and the cut at 40
  // cannot leave half of one.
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

namespace {

// Bytes past the end read as 0, which is no continuation byte, so a sequence cut off by the end is
// invalid.
bool validUtf8At(std::string_view data, size_t i) {
  const auto byte = [&](size_t k) -> unsigned {
    return k < data.size() ? static_cast<unsigned char>(data[k]) : 0;
  };
  const unsigned c = byte(i);
  if (c < 0x80)
    return true;
  size_t n;
  // The second byte's range narrows for four lead bytes: E0 and F0 would otherwise admit overlong
  // forms, ED surrogates, and F4 code points above U+10FFFF.
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF)
    n = 1;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 2;
    if (c == 0xE0)
      lo = 0xA0;
    if (c == 0xED)
      hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 3;
    if (c == 0xF0)
      lo = 0x90;
    if (c == 0xF4)
      hi = 0x8F;
  } else
    return false;
  if (byte(i + 1) < lo || byte(i + 1) > hi)
    return false;
  for (size_t k = 2; k <= n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80)
      return false;
  return true;
}

// The name that begins at at and ends before any of the characters in ends.
std::string_view nameAt(std::string_view doc, size_t at, std::string_view ends) {
  const std::string_view from = doc.substr(std::min(at, doc.size()));
  return from.substr(0, from.find_first_of(ends));
}

bool isPredefined(std::string_view name) {
  return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

// The name of the entity referred to at at: expat points at the reference itself, or, for one
// in an attribute value, at the start tag, whose first reference to an entity other than the
// five predefined ones is the one.
std::string_view entityAt(std::string_view doc, size_t at) {
  if (at < doc.size() && doc[at] == '&')
    return nameAt(doc, at + 1, ";");
  const std::string_view tag = nameAt(doc, at, ">");
  for (size_t amp = tag.find('&'); amp != std::string_view::npos; amp = tag.find('&', amp + 1))
    if (const std::string_view name = nameAt(tag, amp + 1, ";");
        !name.empty() && name[0] != '#' && !isPredefined(name))
      return name;
  return {};
}

// What a reference to an entity other than the five predefined ones, at at, says.
std::string undefinedEntity(std::string_view doc, size_t at,
                            const std::vector<std::string>& declared) {
  const std::string_view name = entityAt(doc, at);
  if (name.empty())
    return "undefined entity reference: only &lt; &gt; &amp; &apos; &quot; and character "
           "references are read";
  std::string shown = "&";
  shown += shownName(name);
  shown += ';';
  if (std::find(declared.begin(), declared.end(), name) != declared.end())
    return "entity " + shown +
           " is declared in the DOCTYPE, which is not read: only &lt; &gt; "
           "&amp; &apos; &quot; and character references are read";
  return "undefined entity " + shown;
}

} // namespace

std::string describe(XML_Error code, std::string_view doc, size_t at, std::string_view innermost,
                     const std::vector<std::string>& declared) {
  switch (code) {
  case XML_ERROR_TAG_MISMATCH: {
    // at must stand on the name itself, past the opening of the end tag, since the name is read
    // from there.
    std::string message = "mismatched end tag </";
    message += shownName(nameAt(doc, at, " \t\r\n>"));
    message += '>';
    if (!innermost.empty())
      message += ": expected </" + shownName(innermost) + ">";
    return message;
  }
  case XML_ERROR_NO_ELEMENTS:
    return innermost.empty()
               ? "the document ends before the root element closes"
               : "the document ends before the end tag </" + shownName(innermost) + ">";
  case XML_ERROR_INVALID_TOKEN:
    // Whole characters from the fault on: a continuation byte is no fault of its own.
    for (size_t i = at, n = 0; i < doc.size() && n < 4; ++n) {
      if (!validUtf8At(doc, i))
        return "invalid UTF-8 byte sequence: the file must be UTF-8";
      const unsigned char c = static_cast<unsigned char>(doc[i]);
      // The lead byte gives the length, which validUtf8At has just confirmed, so i lands on the
      // next character: C3 A9 moves it by 2.
      i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    return "not well-formed: a character or markup that XML does not allow here";
  case XML_ERROR_UNCLOSED_TOKEN:
    return "the document ends inside unfinished markup";
  case XML_ERROR_PARTIAL_CHAR:
    return "the document ends in the middle of a character";
  case XML_ERROR_UNCLOSED_CDATA_SECTION:
    return "the document ends inside a CDATA section";
  case XML_ERROR_UNDEFINED_ENTITY:
    return undefinedEntity(doc, at, declared);
  case XML_ERROR_BAD_CHAR_REF:
    return "character reference to a character that XML does not allow";
  case XML_ERROR_DUPLICATE_ATTRIBUTE:
    return "duplicate attribute";
  case XML_ERROR_MISPLACED_XML_PI:
    return "an XML declaration may stand only at the start of the file";
  case XML_ERROR_NO_MEMORY:
    return "out of memory";
  default:
    return std::string("not well-formed: ") + XML_ErrorString(code);
  }
}
