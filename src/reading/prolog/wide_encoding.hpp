#pragma once

// Whether the first bytes of the input show UTF-16 or UTF-32: a byte-order mark, or the zero
// bytes around the ASCII of "<" and white space in that encoding (UTF-8 XML never holds a zero
// byte before the root). Looked at byte by byte as the input comes.

#include <cstdint>

namespace tbx2glossary::detail {

enum class Look : unsigned char { Open, Yes, No };

// The start of XML in characters of width bytes: white space, then "<" and the character after
// it, each an ASCII character with the zero bytes of that encoding around it.
struct UnitLook {
  unsigned char width = 4;
  bool bigEndian = true;
  Look look = Look::Open;
  bool afterLt = false; // the "<" came
  char low = 0;         // the ASCII byte of the character being read
};

// Each way is looked at until it shows or fails; a UTF-32 way is worth more than a UTF-16 one,
// which its bytes may begin like.
struct WideLooks {
  Look marks[4] = {}; // of UTF-32 (big- and little-endian), then UTF-16
  UnitLook units[4] = {{4, true}, {4, false}, {2, true}, {2, false}}; // the first two UTF-32
  bool settled = false;
  const char* wide = nullptr; // once settled: "UTF-32", "UTF-16" or none
};

// Looks at c, the byte at offset.
void lookForWide(WideLooks& w, std::uint64_t offset, char c);

// At the end of the input every look still open has failed.
void endLooks(WideLooks& w);

} // namespace tbx2glossary::detail
