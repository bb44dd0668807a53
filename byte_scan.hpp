#pragma once

// Scans over many bytes at once for the reader of our own: where the bytes that plain text,
// an attribute value or a comment cannot hold as they stand begin, and how many lines a
// stretch of bytes ends. Each scan has a plain form, for any processor, and a vector form
// where the processor has one; both give the same results.

#include <cstddef>
#include <cstdint>

// The bytes a scan stops at besides the ones it always stops at: control characters other
// than tab and LF, and every byte that is not ASCII. Unused stops repeat a used one.
struct Stops {
  char a, b, c, d;
  // Tab and LF stop the scan too.
  bool tabAndLf = false;
};

struct ByteScan {
  // The index of the first byte of p[0, n) that stops the scan; n when there is none.
  size_t (*find)(const char* p, size_t n, const Stops& stops);
  // The line ends in p[0, n): each LF, and each CR that no LF follows within the range.
  std::uint64_t (*lineEnds)(const char* p, size_t n);
};

const ByteScan& plainScan();
// The widest form the processor the program is built for has; the plain one where there is
// none.
const ByteScan& vectorScan();
