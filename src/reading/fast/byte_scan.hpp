#pragma once

namespace tbx2glossary::detail {

// Scans over many bytes at once for the fast reader: where the bytes that plain text,
// an attribute value or a comment cannot hold as they stand begin, and how many lines a
// stretch of bytes ends. Each form of them (byte_scan_plain.hpp, for any processor, and the
// vector forms) is a record of two functions, find and lineEnds, that give the same results:
//
//   // The index of the first byte of p[0, n) that stops the scan; n when there is none.
//   static size_t find(const char* p, size_t n, Stops stops);
//   // The line ends in p[0, n): each LF, and each CR that no LF follows within the range.
//   static std::uint64_t lineEnds(const char* p, size_t n);
//
// vector_scan.hpp names the widest form the processor the program is built for has: VectorScan.

// The bytes a scan stops at besides the ones it always stops at: control characters other
// than tab and LF, and every byte that is not ASCII. Unused stops repeat a used one.
struct Stops {
  char a, b, c, d;
  // Tab and LF stop the scan too.
  bool tabAndLf = false;
};

} // namespace tbx2glossary::detail
