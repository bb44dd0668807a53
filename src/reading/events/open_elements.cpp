/*
 * Turns the packed name stack back into bare start tags, without attributes.
 */
#include "reading/events/open_elements.hpp"

namespace tbx2glossary::detail {

std::string startTagsOf(const OpenElements& open) {
  std::string tags;
  // Ends 1 and 3 over abc give a, then bc.
  for (size_t end = 0, begin = 0; end < open.ends.size(); begin = open.ends[end++]) {
    tags += '<';
    tags.append(open.names, begin, open.ends[end] - begin);
    tags += '>';
  }
  return tags;
}

} // namespace tbx2glossary::detail
