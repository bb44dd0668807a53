// The parts of the platform layer that are the same on every system: they decide from what
// the system-specific files tell them, and so can be tried with made-up inputs anywhere.

#include "platform/platform.hpp"

#include "text/utf8.hpp"

namespace tbx2glossary::platform {

using namespace tbx2glossary::detail;

namespace {

constexpr char16_t replacement = u'\uFFFD';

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
    const std::size_t length = utf8SequenceLength(text.data() + i, text.size() - i);
    if (length == 0) {
      out += replacement;
      ++i;
      continue;
    }
    const char32_t c = utf8CodePoint(text.data() + i, length);
    appendUtf16(out, c);
    i += length;
  }
  return out;
}

bool waitsForEnterAtEnd(const ConsoleState& console) {
  return console.attachedProcesses == 1 && console.inputIsConsole && !console.hostTerminal;
}

std::string besideName(std::string_view path, std::uint64_t salt) {
  // splitmix64: nearby salts give names far apart.
  std::uint64_t x = salt + 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  x ^= x >> 31;
  constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name(path);
  name += ".unfinished-";
  for (int i = 0; i < 6; ++i, x /= 36)
    name += digits[x % 36];
  return name;
}

} // namespace tbx2glossary::platform
