#pragma once

// Line ends as XML counts them, and so as every position the program gives: LF, CR LF and a
// lone CR each end one line. The scans of the fast reader count them many bytes at a
// time and are held to the same results (reading/fast/byte_scan.hpp).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tbx2glossary::detail {

// The line ends in p[0, n): each LF, and each CR that no LF follows within the range.
inline std::uint64_t lineEnds(const char* p, size_t n) {
  std::uint64_t ends = 0;
  for (size_t i = 0; i < n; ++i)
    ends += p[i] == '\n' || (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n'));
  return ends;
}

inline std::uint64_t lineEnds(std::string_view text) { return lineEnds(text.data(), text.size()); }

// Where the last line of text begins: just past its last line end; 0 when it ends none.
inline size_t lastLineStart(std::string_view text) {
  const size_t end = text.find_last_of("\r\n");
  return end == std::string_view::npos ? 0 : end + 1;
}

} // namespace tbx2glossary::detail
