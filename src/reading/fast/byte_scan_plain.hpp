/*
 * One test decides which bytes stop a scan, and the search applies it from the front; the SSE2
 * form hands its last bytes, too few for a full step, to these functions.
 */
#pragma once

// The scans byte by byte, for any processor.

#include "reading/fast/byte_scan.hpp"
#include "text/line_ends.hpp"

#include <cstddef>
#include <cstdint>

namespace tbx2glossary::detail {

struct PlainScan {
  static bool stops(unsigned char c, const Stops& s) {
    if (c >= 0x80)
      return true;
    // CR stops the scan even when tabAndLf is false.
    if (c < 0x20)
      return s.tabAndLf || (c != '\t' && c != '\n');
    return c == static_cast<unsigned char>(s.a) || c == static_cast<unsigned char>(s.b) ||
           c == static_cast<unsigned char>(s.c) || c == static_cast<unsigned char>(s.d);
  }

  static size_t find(const char* p, size_t n, const Stops& s) {
    for (size_t i = 0; i < n; ++i)
      if (stops(static_cast<unsigned char>(p[i]), s))
        return i;
    // Also the result for n = 0, so a caller can add it to its pointer unchecked.
    return n;
  }

  // Without detail:: the name would find this member and call itself forever.
  static std::uint64_t lineEnds(const char* p, size_t n) { return detail::lineEnds(p, n); }
};

} // namespace tbx2glossary::detail
