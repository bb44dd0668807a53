#include "console/wrap.hpp"

namespace tbx2glossary::console {

namespace {

bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The characters of text: a character of UTF-8 takes one column.
size_t characters(std::string_view text) {
  size_t n = 0;
  for (const char c : text)
    n += continues(c) ? 0u : 1u;
  return n;
}

// The bytes of the first most characters of text.
size_t bytesOf(std::string_view text, size_t most) {
  size_t at = 0;
  for (size_t n = 0; at < text.size(); ++at) {
    if (!continues(text[at]) && n++ == most)
      break;
  }
  return at;
}

} // namespace

std::string wrapToWidth(std::string_view line, unsigned columns) {
  const size_t width = columns > 1 ? columns - 1 : 0;
  if (width == 0 || characters(line) <= width)
    return std::string(line) + '\n';
  std::string out;
  out.reserve(line.size() + line.size() / width + 1);
  while (!line.empty()) {
    // What fits in the width, ended at the last space before the first word that does not.
    const size_t fits = bytesOf(line, width);
    size_t end = fits;
    if (fits < line.size() && line[fits] != ' ') {
      const size_t space = line.rfind(' ', fits);
      if (space != std::string_view::npos && space > 0)
        end = space;
    }
    std::string_view part = line.substr(0, end);
    while (!part.empty() && part.back() == ' ')
      part.remove_suffix(1);
    out.append(part);
    out += '\n';
    line.remove_prefix(end);
    while (!line.empty() && line.front() == ' ')
      line.remove_prefix(1);
  }
  return out;
}

} // namespace tbx2glossary::console
