/*
 * Bounds and cleans text from a document before a message quotes it.
 */
#include "words/quoting.hpp"

#include "text/utf8.hpp"

#include <cstddef>

namespace tbx2glossary::detail {

std::string shownName(std::string_view name) {
  constexpr std::size_t most = 60;
  if (name.size() <= most)
    return std::string(name);
  // Steps back to the start of a character so the cut never splits one: a two-byte character at
  // bytes 59 and 60 is dropped whole.
  std::size_t cut = most;
  while (cut > 0 && isContinuationByte(static_cast<unsigned char>(name[cut])))
    --cut;
  return std::string(name.substr(0, cut)) + "...";
}

std::string printable(std::string_view value) {
  constexpr std::size_t most = 40;
  std::string shown;
  for (const char c : value.substr(0, most))
    shown += c >= ' ' && c <= '~' ? c : '?';
  if (value.size() > most)
    shown += "...";
  return shown;
}

std::string quoted(std::string_view value) {
  std::string shown = "\"";
  shown += printable(value);
  shown += '"';
  return shown;
}

} // namespace tbx2glossary::detail
