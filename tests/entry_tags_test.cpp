// Split points found as the bytes arrive, chunk by chunk, against those of the whole document in
// memory.

#include "reading/pieces/entry_tags.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

constexpr std::size_t chunkSizes[] = {1, 2, 3, 7, 64, 4096};

// Cuts data into chunks of size bytes, the last shorter.
std::vector<std::string_view> chunksOf(std::string_view data, std::size_t size) {
  std::vector<std::string_view> chunks;
  for (std::size_t at = 0; at < data.size(); at += size)
    chunks.push_back(data.substr(at, size));
  return chunks;
}

// The split points as the reading found them with the whole document in memory: the first
// "<termEntry" or "<prefix:termEntry" after each piece's worth of bytes, the prefix looked for
// up to 256 bytes back, and none that the nearest '<' or '>' before it shows inside markup.
std::vector<std::uint64_t> splitPointsInMemory(std::string_view doc, std::size_t first,
                                               std::size_t pieceSize, std::size_t told) {
  constexpr std::string_view name = "termEntry";
  const auto endsName = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/';
  };
  const auto nextEntryTag = [&](std::size_t from, std::size_t last) {
    for (std::size_t t = doc.find(name, from); t != std::string_view::npos;
         t = doc.find(name, t + name.size())) {
      if (t == 0 || t + name.size() >= doc.size() || !endsName(doc[t + name.size()]))
        continue;
      std::size_t open = t - 1;
      if (doc[open] == ':')
        while (open > 0 && t - open < 256 && doc[open] != '<' && !endsName(doc[open]))
          --open;
      if (doc[open] != '<' || open <= last)
        continue;
      // Not where the nearest '<' or '>' of the 64 bytes before it, of those told, is a '<'.
      char before = '>';
      for (std::size_t o = open; o > told && open - o < 64 && before == '>';)
        if (doc[--o] == '<' || doc[o] == '>')
          before = doc[o] == '<' ? '<' : 'x';
      if (before != '<')
        return open;
    }
    return std::string_view::npos;
  };
  std::vector<std::uint64_t> points{first};
  for (;;) {
    const std::size_t last = static_cast<std::size_t>(points.back());
    const std::size_t from = last + std::max<std::size_t>(pieceSize, 1);
    if (from >= doc.size())
      return points;
    const std::size_t next = nextEntryTag(from, last);
    if (next == std::string_view::npos)
      return points;
    points.push_back(next);
  }
}

// Look-alikes of every kind: prefixes up to and past 256 bytes, names that go on, names at the
// very end, tags right after one another.
std::string entryTagsText(unsigned seed) {
  std::mt19937 random(seed);
  const std::string longPrefix(250, 'p'), tooLong(260, 'q');
  const std::string parts[] = {"<termEntry>",
                               "<termEntry id='x'/>",
                               "<a:termEntry\n>",
                               "<" + longPrefix + ":termEntry\t",
                               "<" + tooLong + ":termEntry>",
                               "<termEntryX>",
                               "termEntry>",
                               "< termEntry>",
                               "<x y:termEntry>",
                               "<b:c:termEntry/",
                               "text ",
                               "\r\n",
                               "<!-- <termEntry> -->",
                               "<![CDATA[<termEntry>]]>",
                               "<termEntry"};
  std::string text = "<martif>";
  for (int i = 0; i < 200; ++i)
    text += parts[random() % std::size(parts)];
  return text;
}

TEST(EntryTags, FoundAsChunksArriveWhereTheWholeDocumentHasThem) {
  for (unsigned seed = 0; seed < 6; ++seed) {
    const std::string doc = entryTagsText(seed);
    const std::size_t first = doc.find("<termEntry");
    ASSERT_NE(first, std::string::npos);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{5}, std::size_t{40}, std::size_t{300}})
      for (const std::size_t size : chunkSizes)
        for (const std::size_t told : {std::size_t{0}, first}) {
          SCOPED_TRACE("seed " + std::to_string(seed) + " piece " + std::to_string(piece) +
                       " chunk " + std::to_string(size) + " told " + std::to_string(told));
          std::vector<std::uint64_t> points{first};
          EntryTagSearch search = startEntryTagSearch(first, piece, told);
          for (const std::string_view chunk : chunksOf(std::string_view(doc).substr(told), size))
            searchEntryTags(search, std::string(chunk), points);
          ASSERT_EQ(points, splitPointsInMemory(doc, first, piece, told));
        }
  }
}

} // namespace
