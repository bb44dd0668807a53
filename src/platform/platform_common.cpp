// The parts of the platform layer that are the same on every system: they decide from what
// the system-specific files tell them, and so can be tried with made-up inputs anywhere.

#include "platform/platform.hpp"

namespace {

constexpr char16_t replacement = u'\uFFFD';

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
    return;
  }
  c -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (c >> 10));
  out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

} // namespace

std::u16string consoleText(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // The sequence's length and the smallest code point it may hold, by its lead byte; the
    // lead bytes C0, C1 and F5 to FF begin no well-formed sequence.
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
      length = 2, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
      length = 3, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
      length = 4, least = 0x10000;
    char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    std::size_t k = 1;
    for (; k < length && i + k < text.size(); ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if (!isContinuation(next))
        break;
      c = (c << 6) | (next & 0x3F);
    }
    if (length == 0 || k < length || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += replacement;
      ++i;
      continue;
    }
    appendUtf16(out, c);
    i += length;
  }
  return out;
}

bool waitsForEnterAtEnd(const ConsoleState& console) {
  return console.attachedProcesses == 1 && console.inputIsConsole && !console.hostTerminal;
}
