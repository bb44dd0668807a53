#include "prolog.hpp"

#include <algorithm>
#include <string>

namespace {

bool startsWith(std::string_view data, size_t at, std::string_view prefix) {
  return data.substr(at, prefix.size()) == prefix;
}

// Offset just past the first occurrence of end at or after from, or the end of data.
size_t skipPast(std::string_view data, size_t from, std::string_view end) {
  const size_t at = data.find(end, from);
  return at == std::string_view::npos ? data.size() : at + end.size();
}

size_t skipQuoted(std::string_view data, size_t at) {
  return skipPast(data, at + 1, data.substr(at, 1));
}

// Offset just past a document type declaration starting at at. Its internal subset is
// passed over unread, so nothing declared in it can ever be expanded.
size_t skipDoctype(std::string_view data, size_t at) {
  size_t i = at + 9;
  bool inSubset = false;
  while (i < data.size()) {
    const char c = data[i];
    if (c == '"' || c == '\'')
      i = skipQuoted(data, i);
    else if (inSubset && startsWith(data, i, "<!--"))
      i = skipPast(data, i + 4, "-->");
    else if (inSubset && startsWith(data, i, "<?"))
      i = skipPast(data, i + 2, "?>");
    else if (c == '[' && !inSubset)
      inSubset = true, ++i;
    else if (c == ']' && inSubset)
      inSubset = false, ++i;
    else if (c == '>' && !inSubset)
      return i + 1;
    else
      ++i;
  }
  return i;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Checks version and encoding of the XML declaration in data[begin, end). A declaration too
// broken to read is passed over like the rest of the prolog.
ReadOutcome checkDeclaration(std::string_view data, size_t begin, size_t end) {
  size_t i = begin;
  for (;;) {
    while (i < end && isSpace(data[i]))
      ++i;
    const size_t nameStart = i;
    while (i < end && !isSpace(data[i]) && data[i] != '=')
      ++i;
    const std::string_view name = data.substr(nameStart, i - nameStart);
    while (i < end && isSpace(data[i]))
      ++i;
    if (name.empty() || i >= end || data[i] != '=')
      return {};
    ++i;
    while (i < end && isSpace(data[i]))
      ++i;
    if (i >= end || (data[i] != '"' && data[i] != '\''))
      return {};
    const size_t close = data.find(data[i], i + 1);
    if (close == std::string_view::npos || close > end)
      return {};
    const size_t valueAt = i + 1;
    const std::string_view value = data.substr(valueAt, close - valueAt);
    if (name == "version" && value != "1.0")
      return failAt(data, valueAt,
                    "unsupported XML version \"" + printable(value) + "\": only 1.0 is read");
    if (name == "encoding" && !equalsIgnoringCase(value, "UTF-8"))
      return failAt(data, valueAt,
                    "unsupported encoding \"" + printable(value) +
                        "\": only UTF-8 is read; save the file as UTF-8");
    i = close + 1;
  }
}

bool isNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

// "UTF-16" or "UTF-32" when the first bytes of data show one (a byte-order mark, or the zero
// bytes of the first characters: UTF-8 XML never holds a zero byte), else nullptr.
const char* wideEncoding(std::string_view data) {
  const auto zero = [&](size_t i) { return i < data.size() && data[i] == '\0'; };
  if (startsWith(data, 0, std::string_view("\0\0\xFE\xFF", 4)) ||
      startsWith(data, 0, std::string_view("\xFF\xFE\0\0", 4)) ||
      (data.size() >= 4 && zero(0) + zero(1) + zero(2) + zero(3) == 3))
    return "UTF-32";
  if (startsWith(data, 0, "\xFE\xFF") || startsWith(data, 0, "\xFF\xFE") ||
      (data.size() >= 2 && zero(0) != zero(1)))
    return "UTF-16";
  return nullptr;
}

} // namespace

ReadOutcome findRoot(std::string_view data, size_t& root) {
  if (data.empty())
    return {false, 1, 1, "the file is empty: expected a term base with root element <martif>"};
  if (const char* wide = wideEncoding(data))
    return {false, 1, 1,
            "the file is " + std::string(wide) + ": only UTF-8 is read; save the file as UTF-8"};
  size_t i = startsWith(data, 0, "\xEF\xBB\xBF") ? 3 : 0;
  if (startsWith(data, i, "<?xml") && i + 5 < data.size() && isSpace(data[i + 5])) {
    const size_t end = data.find("?>", i);
    const size_t declEnd = end == std::string_view::npos ? data.size() : end;
    ReadOutcome declared = checkDeclaration(data, i + 5, declEnd);
    if (!declared.ok)
      return declared;
    i = std::min(data.size(), declEnd + 2);
  }
  while (i < data.size()) {
    const size_t open = data.find('<', i);
    if (open == std::string_view::npos)
      break;
    if (startsWith(data, open, "<!--"))
      i = skipPast(data, open + 4, "-->");
    else if (startsWith(data, open, "<?"))
      i = skipPast(data, open + 2, "?>");
    else if (startsWith(data, open, "<!DOCTYPE"))
      i = skipDoctype(data, open);
    else if (open + 1 < data.size() && isNameStart(data[open + 1])) {
      root = open;
      return {};
    } else
      i = open + 1;
  }
  return failAt(data, data.size(), "no root element: expected a term base with root <martif>");
}
