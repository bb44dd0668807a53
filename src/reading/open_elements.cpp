/*
 * Keeps the open names as a stack in one string plus the offset where each ends, so a pop
 * truncates; popOpen needs an open element.
 */
#include "reading/open_elements.hpp"

void pushOpen(OpenElements& open, std::string_view name) {
  open.names += name;
  open.ends.push_back(open.names.size());
}

void popOpen(OpenElements& open) {
  open.ends.pop_back();
  open.names.resize(open.ends.empty() ? 0 : open.ends.back());
}

std::string_view innermost(const OpenElements& open) {
  const size_t n = open.ends.size();
  if (n == 0)
    return {};
  // With "ab" and "c" open, ends is {2, 3}: begin is 2, the length 1.
  const size_t begin = n < 2 ? 0 : open.ends[n - 2];
  return std::string_view(open.names).substr(begin, open.ends[n - 1] - begin);
}

std::string startTagsOf(const OpenElements& open) {
  std::string tags;
  for (size_t end = 0, begin = 0; end < open.ends.size(); begin = open.ends[end++]) {
    tags += '<';
    tags.append(open.names, begin, open.ends[end] - begin);
    tags += '>';
  }
  return tags;
}
