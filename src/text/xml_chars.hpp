#pragma once

// The classes of characters XML's grammar names: white space, name characters and the
// characters a document may hold. The name classes are for ASCII bytes, by table: the reader
// of our own asks them for every byte of every name.

#include "text/utf8.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tbx2glossary::detail {

// XML's white space: space, tab, LF and CR.
constexpr bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Name characters in ASCII, as XML 1.0 has them (a colon included: names are not split into
// prefix and local part): nameStart may begin a name, nameChar may stand in one.
constexpr unsigned char nameStart = 1;
constexpr unsigned char nameChar = 2;
inline constexpr std::array<unsigned char, 256> asciiNameClass = [] {
  std::array<unsigned char, 256> t{};
  for (size_t c = 'a'; c <= 'z'; ++c)
    t[c] = t[c - 'a' + 'A'] = nameStart | nameChar;
  t['_'] = t[':'] = nameStart | nameChar;
  for (size_t c = '0'; c <= '9'; ++c)
    t[c] = nameChar;
  t['.'] = t['-'] = nameChar;
  return t;
}();

// Whether the byte c may begin a name: an ASCII name start, or any byte that is not ASCII
// (names in other scripts; what they hold is for a parser to judge).
constexpr bool mayBeginName(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (asciiNameClass[u] & nameStart) || u >= 0x80;
}

// Whether the byte c may stand in a name, as mayBeginName has it.
constexpr bool mayStandInName(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (asciiNameClass[u] & nameChar) || u >= 0x80;
}

// The local part of a qualified name: what follows its last colon.
inline std::string_view localName(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Whether the code point c is a character XML 1.0 allows in a document.
constexpr bool isXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the UTF-8 sequence of one character that is not ASCII and that XML allows,
// at p, of which left bytes may be read; 0 when there is none: not well-formed
// (utf8SequenceLength), or U+FFFE or U+FFFF.
inline size_t xmlCharSequenceLength(const char* p, size_t left) {
  const size_t n = utf8SequenceLength(p, left);
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(p[i]); };
  return n == 3 && byte(0) == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE ? 0 : n;
}

} // namespace tbx2glossary::detail
