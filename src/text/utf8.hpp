#pragma once

// UTF-8 as every part of the program reads it: one well-formed sequence (RFC 3629: no
// overlong form, no surrogate, nothing past U+10FFFF), its code point, and the characters of
// a text. Small and inline: the fast reader runs the first over every character that
// is not ASCII.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tbx2glossary::detail {

// Whether byte continues a sequence (10xxxxxx) rather than beginning a character.
constexpr bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed sequence of a character that is not ASCII at p, of which
// left bytes may be read; 0 when there is none: a lead byte that begins no sequence, a byte
// that does not continue it, an overlong form, a surrogate, a code point past U+10FFFF, or a
// sequence cut off after left bytes.
inline size_t utf8SequenceLength(const unsigned char* p, size_t left) {
  const unsigned char c = p[0];
  const auto within = [&](size_t i, unsigned char lo, unsigned char hi) {
    return p[i] >= lo && p[i] <= hi;
  };
  if (c < 0xC2)
    return 0;
  if (c < 0xE0)
    return left >= 2 && within(1, 0x80, 0xBF) ? 2 : 0;
  if (c < 0xF0)
    return left >= 3 && within(1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF) &&
                   within(2, 0x80, 0xBF)
               ? 3
               : 0;
  if (c < 0xF5)
    return left >= 4 && within(1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF) &&
                   within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF)
               ? 4
               : 0;
  return 0;
}

inline size_t utf8SequenceLength(const char* p, size_t left) {
  return utf8SequenceLength(reinterpret_cast<const unsigned char*>(p), left);
}

// The code point of the well-formed sequence of length bytes at p (utf8SequenceLength).
inline char32_t utf8CodePoint(const char* p, size_t length) {
  const auto byte = [&](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(p[i]));
  };
  switch (length) {
  case 1:
    return byte(0);
  case 2:
    return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  case 3:
    return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  default:
    return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
           (byte(3) & 0x3F);
  }
}

// c, a code point up to U+10FFFF, in UTF-8 into out; the length.
inline size_t utf8Encode(std::uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The characters in text: the bytes that do not continue a UTF-8 sequence. A column is one.
inline std::uint64_t characters(std::string_view text) {
  std::uint64_t n = 0;
  for (const char c : text)
    n += !isContinuationByte(static_cast<unsigned char>(c));
  return n;
}

} // namespace tbx2glossary::detail
