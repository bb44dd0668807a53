#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The elements open where a reader stands, outermost first, by their qualified names: kept
// once for a stretch's reading, for the end tags the reader of our own matches, the split
// points and the messages.
struct OpenElements {
  std::string names;        // end to end
  std::vector<size_t> ends; // where each name ends in names
  bool operator==(const OpenElements&) const = default;
};

void pushOpen(OpenElements& open, std::string_view name);
void popOpen(OpenElements& open);
// The innermost open element's name; empty when none is open.
std::string_view innermost(const OpenElements& open);
inline bool noneOpen(const OpenElements& open) { return open.ends.empty(); }

// The start tags of the open elements, outermost first: "<a><b>".
std::string startTagsOf(const OpenElements& open);
