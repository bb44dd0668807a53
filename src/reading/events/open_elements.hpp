#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

// The elements open where a reader stands, outermost first, by their qualified names: kept
// once for a stretch's reading, for the end tags the fast reader matches, the split
// points and the messages. Told of every element: the functions are inline.
struct OpenElements {
  std::string names;        // end to end
  std::vector<size_t> ends; // where each name ends in names
  bool operator==(const OpenElements&) const = default;
};

inline void pushOpen(OpenElements& open, std::string_view name) {
  open.names += name;
  open.ends.push_back(open.names.size());
}

inline void popOpen(OpenElements& open) {
  open.ends.pop_back();
  open.names.resize(open.ends.empty() ? 0 : open.ends.back());
}

// The innermost open element's name; empty when none is open.
inline std::string_view innermost(const OpenElements& open) {
  const size_t n = open.ends.size();
  if (n == 0)
    return {};
  const size_t begin = n < 2 ? 0 : open.ends[n - 2];
  return std::string_view(open.names).substr(begin, open.ends[n - 1] - begin);
}

inline bool noneOpen(const OpenElements& open) { return open.ends.empty(); }

// The start tags of the open elements, outermost first: "<a><b>".
std::string startTagsOf(const OpenElements& open);

} // namespace tbx2glossary::detail
