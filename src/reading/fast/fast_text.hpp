#pragma once

// The fast reader (fast_reading.hpp): Text and references: character data, the five predefined
// entities and character references, and line ends, each told as XML gives it to an application.

#include "reading/fast/fast_reading.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace tbx2glossary::detail {

namespace {

// The reference at p ('&'): what it stands for, into out; its length, 0 when not sure.
template <typename Scan> inline size_t Fast<Scan>::reference(char* out) {
  const char* q = p + 1;
  if (q < end && *q == '#') {
    ++q;
    const bool hex = q < end && *q == 'x';
    q += hex;
    std::uint32_t value = 0;
    const char* digits = q;
    for (; q < end && *q != ';'; ++q) {
      const char c = *q;
      unsigned digit = 0;
      if (c >= '0' && c <= '9')
        digit = static_cast<unsigned>(c - '0');
      else if (hex && c >= 'a' && c <= 'f')
        digit = static_cast<unsigned>(c - 'a' + 10);
      else if (hex && c >= 'A' && c <= 'F')
        digit = static_cast<unsigned>(c - 'A' + 10);
      else
        return 0;
      value = value * (hex ? 16 : 10) + digit;
      if (value > 0x10FFFF)
        return 0;
    }
    if (q == end || q == digits || !isXmlChar(value))
      return 0;
    p = q + 1;
    return utf8Encode(value, out);
  }
  const std::string_view rest(q, static_cast<size_t>(end - q));
  static constexpr std::array<std::pair<std::string_view, char>, 5> predefined{
      {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}}};
  for (const auto& [name, c] : predefined)
    if (rest.starts_with(name)) {
      p = q + name.size();
      out[0] = c;
      return 1;
    }
  return 0;
}

template <typename Scan> inline Go Fast<Scan>::textRun() {
  const char* from = p;
  for (;;) {
    p += Scan::find(p, static_cast<size_t>(end - p), Stops{'<', '&', ']', '\r'});
    if (p == end || *p == '<')
      return emit(from, p);
    const unsigned char c = byte(*p);
    if (c >= 0x80) {
      if (character() == Go::NotSure)
        return Go::NotSure;
    } else if (c == ']') {
      if (end - p >= 3 && p[1] == ']' && p[2] == '>')
        return Go::NotSure; // "]]>" may not stand in text
      ++p;
    } else if (c == '&') {
      if (emit(from, p) == Go::Stop)
        return Go::Stop;
      safe = p;
      char chars[4];
      const size_t n = reference(chars);
      if (n == 0)
        return Go::NotSure;
      if (emit(chars, chars + n) == Go::Stop)
        return Go::Stop;
      from = safe = p;
    } else if (c == '\r') {
      if (lineEnd(from) == Go::Stop)
        return Go::Stop;
      safe = from;
    } else {
      return Go::NotSure; // a control character
    }
  }
}

} // namespace

} // namespace tbx2glossary::detail
