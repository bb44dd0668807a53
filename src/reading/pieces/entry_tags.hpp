#pragma once

// Split points found as the chunks of the input arrive: the first "<termEntry" or
// "<prefix:termEntry" start tag after each piece's worth of bytes. Only its look is checked:
// the readers judge the rest. The search carries the few bytes it needs across a chunk's end,
// so a tag cut anywhere is found, and it never looks at a chunk again once told of it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

struct EntryTagSearch {
  std::uint64_t pieceSize = 1;
  std::uint64_t last = 0;     // the last split point
  std::uint64_t from = 0;     // the next point's name ("termEntry") begins at or after this
  std::uint64_t examined = 0; // every name that begins before this was judged
  // The last bytes before the chunk to come (a name, a prefix and the '<' before it), and the
  // offset of the chunk to come.
  std::string carry;
  std::uint64_t end = 0;
};

// A split point found once a chunk has been told of begins at most this many bytes before the
// chunk's end: its '<', a prefix and the name.
inline constexpr std::size_t entryTagReach = 512;

// Offsets count from the root element's start tag: no tag's '<' stands at or before 0.

// A search whose first split point is first (an entry the reading found in <body>), with a
// point after each further pieceSize bytes. It is told the bytes from told on, which is first
// or before it.
EntryTagSearch startEntryTagSearch(std::uint64_t first, std::uint64_t pieceSize,
                                   std::uint64_t told);

// Tells search of chunk, the bytes from search.end on; appends the split points found to
// points.
void searchEntryTags(EntryTagSearch& search, std::string_view chunk,
                     std::vector<std::uint64_t>& points);

} // namespace tbx2glossary::detail
