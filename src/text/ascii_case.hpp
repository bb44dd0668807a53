#pragma once

#include <algorithm>
#include <string_view>

namespace tbx2glossary::detail {

// Whether a and b are the same but for the case of ASCII letters: "UTF-8" and "utf-8".
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

} // namespace tbx2glossary::detail
