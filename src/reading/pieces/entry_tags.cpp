#include "reading/pieces/entry_tags.hpp"

#include "text/xml_chars.hpp"

#include <algorithm>

namespace tbx2glossary::detail {

namespace {

constexpr std::string_view entryName = "termEntry";
// A prefix is looked for this far back from the name: what is longer is no split point.
constexpr std::uint64_t longestPrefix = 256;
// A split point is looked at this far back before its '<' (see isSplitPoint).
constexpr std::uint64_t lookBack = 64;
constexpr std::size_t carried = longestPrefix + entryName.size() + lookBack;
static_assert(carried + 1 <= entryTagReach);

bool endsName(char c) { return isXmlSpace(c) || c == '>' || c == '/'; }

// The bytes the search sees: those carried from before the chunk, then the chunk.
struct Window {
  std::string_view carry;
  std::string_view chunk;
  std::uint64_t chunkAt = 0; // offset of chunk's first byte

  std::uint64_t begin() const { return chunkAt - carry.size(); }
  std::uint64_t end() const { return chunkAt + chunk.size(); }
  char at(std::uint64_t offset) const {
    // Within the window, so the distance fits in a size_t.
    return offset >= chunkAt ? chunk[static_cast<size_t>(offset - chunkAt)]
                             : carry[static_cast<size_t>(offset - begin())];
  }
};

// Whether "termEntry" at t, whose next byte is in w, stands in an entry start tag that may be
// the next split point; open gets its '<'.
bool isSplitPoint(const EntryTagSearch& s, const Window& w, std::uint64_t t, std::uint64_t& open) {
  if (t == 0 || !endsName(w.at(t + entryName.size())))
    return false;
  open = t - 1;
  if (w.at(open) == ':') {
    while (open > 0 && open > w.begin() && t - open < longestPrefix && w.at(open) != '<' &&
           !endsName(w.at(open)))
      --open;
  }
  if (w.at(open) != '<' || open <= s.last)
    return false;
  // A look-alike whose nearest '<' or '>' before it is a '<' stands in markup, most often a
  // comment ("<!-- <termEntry> -->") or a CDATA section: a piece that began there could vouch
  // for nothing, and the reading would go on without pieces past it. After a '>' it most often
  // begins a real entry. Only the look is judged: the readings decide.
  for (std::uint64_t o = open; o > w.begin() && open - o < lookBack;) {
    const char c = w.at(--o);
    if (c == '>')
      return true;
    if (c == '<')
      return false;
  }
  return true;
}

// Looks for the name in w from offset at, for names whose next byte is in w; false when none
// more is there.
bool nextName(const Window& w, std::uint64_t at, std::uint64_t& t) {
  // Names that begin in the carried bytes and end in the chunk: a few bytes, copied.
  if (at < w.chunkAt) {
    std::string joint(w.carry.substr(static_cast<std::size_t>(at - w.begin())));
    joint.append(w.chunk.substr(0, entryName.size()));
    const std::size_t found = joint.find(entryName);
    if (found != std::string::npos && at + found < w.chunkAt &&
        at + found + entryName.size() < w.end()) {
      t = at + found;
      return true;
    }
    at = w.chunkAt;
  }
  const std::size_t found = w.chunk.find(entryName, static_cast<std::size_t>(at - w.chunkAt));
  if (found == std::string_view::npos || w.chunkAt + found + entryName.size() >= w.end())
    return false;
  t = w.chunkAt + found;
  return true;
}

} // namespace

EntryTagSearch startEntryTagSearch(std::uint64_t first, std::uint64_t pieceSize,
                                   std::uint64_t told) {
  EntryTagSearch s;
  s.pieceSize = std::max<std::uint64_t>(pieceSize, 1);
  s.last = first;
  s.from = first + s.pieceSize;
  s.examined = told;
  s.end = told;
  return s;
}

void searchEntryTags(EntryTagSearch& s, std::string_view chunk,
                     std::vector<std::uint64_t>& points) {
  const Window w{s.carry, chunk, s.end};
  // Names whose next byte was not in the last window are looked at now.
  std::uint64_t at = std::max(s.from, s.examined);
  for (std::uint64_t t = 0; at < w.end() && nextName(w, at, t);) {
    std::uint64_t open = 0;
    if (t >= s.from && isSplitPoint(s, w, t, open)) {
      points.push_back(open);
      s.last = open;
      s.from = open + s.pieceSize;
      at = std::max(s.from, t + entryName.size());
      continue;
    }
    at = t + entryName.size();
  }
  if (w.end() >= entryName.size())
    s.examined = std::max(s.examined, w.end() - entryName.size());
  // Keep what the next window needs: a name cut by the chunk's end, or whose next byte has not
  // come, and the prefix and '<' before it.
  const std::uint64_t keepFrom = w.end() - std::min<std::uint64_t>(w.end() - w.begin(), carried);
  std::string next;
  for (std::uint64_t o = keepFrom; o < w.end(); ++o)
    next += w.at(o);
  s.carry = std::move(next);
  s.end = w.end();
}

} // namespace tbx2glossary::detail
