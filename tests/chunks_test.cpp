// The parts of reading in chunks that stand apart from XML: split points found as chunks arrive,
// the rows kept until the end, a file that changes while it is read, tokens past every size
// limit. Each is held to what the same work on the whole input in one piece gives.

#include "platform/platform.hpp"
#include "reading/pieces/entry_tags.hpp"
#include "reading/prolog/prolog.hpp"
#include "reading/reading.hpp"
#include "scratch.hpp"
#include "termbase/glossary.hpp"
#include "termbase/row_store.hpp"
#include "tree_dump.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

TermEntry rowEntry(int i) {
  TermEntry entry;
  entry.LangSets.resize(2);
  entry.LangSets[0].Ntg.TermGroup.Term = "t" + std::to_string(i);
  entry.LangSets[0].DGrp.Description = std::string(static_cast<std::size_t>(i % 5), 'd');
  std::string& target = entry.LangSets[1].Ntg.TermGroup.Term;
  target = "\xE2\x82\xAC";
  target += std::to_string(i);
  return entry;
}

std::string contents(const RowStore& store) {
  std::string all;
  eachRowBlock(store, [&](std::string_view bytes) {
    all += bytes;
    return true;
  });
  return all;
}

// Rows added, cut back to a mark and joined from pieces read the same as the rows appended to
// one string, across blocks of a few bytes.
// A piece's store may have blocks of another size than the store it joins, moved or copied:
// rows added after the join fill each block to its own size, never past it.
TEST(RowStore, KeepsRowsAcrossBlocksCutsBackAndJoins) {
  for (const std::size_t block :
       {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{1} << 20})
    for (const std::size_t pieceBlock : {block, std::size_t{16}, std::size_t{4096}}) {
      SCOPED_TRACE(std::to_string(block) + " " + std::to_string(pieceBlock));
      RowStore store, piece;
      store.blockSize = block;
      piece.blockSize = pieceBlock;
      std::string want;
      for (int i = 0; i < 20; ++i) {
        addRow(store, rowEntry(i));
        appendRow(want, rowEntry(i));
      }
      const RowMark mark = markOf(store);
      for (int i = 20; i < 30; ++i)
        addRow(store, rowEntry(i));
      cutBack(store, mark);
      EXPECT_EQ(contents(store), want);
      EXPECT_EQ(store.rows, 20u);
      for (int i = 30; i < 40; ++i) {
        addRow(piece, rowEntry(i));
        appendRow(want, rowEntry(i));
      }
      appendRows(store, piece);
      EXPECT_EQ(contents(store), want);
      EXPECT_EQ(store.rows, 30u);
      EXPECT_EQ(store.bytes, want.size());
      EXPECT_EQ(piece.bytes, 0u);
      for (int i = 40; i < 50; ++i) {
        addRow(store, rowEntry(i));
        appendRow(want, rowEntry(i));
      }
      EXPECT_EQ(contents(store), want);
      cutBack(store, {0, 0});
      EXPECT_EQ(contents(store), "");
    }
}

} // namespace

namespace {

// A term base file read through the platform layer, cut or grown by another writer at a
// given point of the reading.
struct ChangingFile {
  SystemFile file;
  std::filesystem::path path;
  std::size_t changeAt = 0;
  std::function<void()> change;
  std::string delivered; // every byte the reading was given
};

Pulled pullChangingFile(void* context, char* buffer, std::size_t capacity) {
  ChangingFile& f = *static_cast<ChangingFile*>(context);
  if (f.change && f.delivered.size() >= f.changeAt) {
    f.change();
    f.change = nullptr;
  }
  Pulled pulled;
  pulled.error = readInput(f.file, buffer, std::min<std::size_t>(capacity, 100), pulled.bytes).code;
  f.delivered.append(buffer, pulled.bytes);
  return pulled;
}

std::string termBase(int entries) {
  std::string doc = "<?xml version=\"1.0\"?>\n<martif type=\"TBX\"><text><body>\n";
  for (int i = 0; i < entries; ++i)
    doc += "<termEntry id=\"e" + std::to_string(i) +
           "\"><langSet xml:lang=\"en\"><ntig><termGrp><term>t" + std::to_string(i) +
           "</term></termGrp></ntig></langSet></termEntry>\n";
  return doc + "</body></text></martif>\n";
}

// A file cut short while it is read is read as far as the reads go, and fails as the document
// cut there does; one that grows is read on to its new end. Neither crashes nor hangs, on one
// thread and on two.
TEST(Streaming, AFileCutOrGrownWhileReadIsReadAsFarAsTheReadsGo) {
  const std::filesystem::path dir = makeScratchDirectory("chunks_test");
  const std::string doc = termBase(300);
  const std::size_t half = doc.size() / 2;
  for (const unsigned threads : {1u, 2u})
    for (const bool grow : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + (grow ? " threads, grown" : " threads, cut"));
      ChangingFile f;
      f.path = dir / "in.tbx";
      std::ofstream(f.path, std::ios::binary) << (grow ? doc.substr(0, half) : doc);
      f.changeAt = half / 2;
      f.change = [&] {
        if (grow)
          std::ofstream(f.path, std::ios::binary | std::ios::app) << doc.substr(half);
        else
          std::filesystem::resize_file(f.path, half / 4);
      };
      std::uint64_t size = 0;
      ASSERT_EQ(openInput(utf8(f.path).c_str(), f.file, size).code, 0);
      ReadSettings settings;
      settings.threads = threads;
      settings.pieceSize = 500;
      settings.chunks.chunk = 64;
      settings.probes.scribble = true;
      Martif martif;
      std::vector<TermEntry> entries;
      int sourceError = 0;
      const ReadOutcome outcome =
          readTermBase({pullChangingFile, &f}, martif,
                       {[](void* to, std::vector<TermEntry>& taken) {
                          for (TermEntry& entry : taken)
                            static_cast<std::vector<TermEntry>*>(to)->push_back(std::move(entry));
                        },
                        &entries},
                       settings, sourceError);
      EXPECT_EQ(closeFile(f.file).code, 0);
      EXPECT_EQ(sourceError, 0);
      EXPECT_EQ(f.delivered, grow ? doc : doc.substr(0, f.delivered.size()));
      Martif want;
      const ReadOutcome wanted = readMartif(f.delivered, want);
      EXPECT_EQ(outcome.ok(), grow);
      EXPECT_EQ(outcome.ok(), wanted.ok());
      EXPECT_EQ(outcome.line, wanted.line);
      EXPECT_EQ(outcome.column, wanted.column);
      EXPECT_EQ(dump(outcome.fault), dump(wanted.fault));
      EXPECT_EQ(entries.size(), want.MartifText.MartifBody.TermEntries.size());
      EXPECT_EQ(entries.size(), grow ? 300u : entries.size());
    }
  std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// What happens past the limits on a token's size (expat's slice and buffer, a slice's int
// length past 2 GiB, a piece's hold on a tag past a split point, the chunk) happens with tiny
// limits too: tokens of every kind, of sizes on either side of each limit, read with limits
// of a few bytes, give what the limits the program reads with give, a fault after them at
// the same line and column.
TEST(TokenSizes, PastEveryLimitAsWithinIt) {
  const auto token = [](std::size_t n, char c) { return std::string(n, c); };
  const std::size_t sizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 200};
  std::vector<std::string> docs;
  for (const std::size_t n : sizes) {
    const std::string entry = "<termEntry id='e'><langSet><ntig><termGrp><term>t</term>"
                              "</termGrp></ntig></langSet></termEntry>\n";
    const std::string shapes[] = {
        "<termEntry id='" + token(n, 'i') + "'><langSet><ntig><termGrp><term>" + token(n, 't') +
            "</term></termGrp></ntig></langSet></termEntry>\n",
        "<!--" + token(n, 'c') + "-->" + entry,
        "<" + token(n, 'x') + ">" + entry + "</" + token(n, 'x') + ">",
        "<termEntry><langSet><ntig><termGrp><term><![CDATA[" + token(n, 'd') +
            "]]></term></termGrp></ntig></langSet></termEntry>\n",
        "<?pi " + token(n, 'p') + "?>" + entry,
        "<termEntry " + token(n, 'a') + "='v'><langSet><ntig><termGrp><term>" + token(n, '\n') +
            "</term></termGrp></ntig></langSet></termEntry>\n",
    };
    for (const std::string& shape : shapes) {
      std::string doc = "<martif><text><body>\n";
      for (int i = 0; i < 4; ++i)
        doc += shape + entry;
      docs.push_back(doc + "</body></text></martif>\n");
      docs.push_back(doc + shape + "&bad;" + entry + "</body></text></martif>\n");
    }
  }
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc.substr(0, 120));
    Martif want;
    const ReadOutcome wanted = readMartif(doc, want);
    for (const Reader reader : {Reader::FastThenExpat, Reader::ExpatOnly})
      for (const unsigned threads : {1u, 2u}) {
        ReadSettings tiny;
        tiny.probes.reader = reader;
        tiny.threads = threads;
        tiny.pieceSize = 16;
        tiny.chunks.chunk = 3;
        tiny.chunks.carry = 8;
        tiny.chunks.expatSlice = 4;
        tiny.chunks.expatMost = 16;
        tiny.probes.scribble = true;
        SCOPED_TRACE("reader " + std::to_string(static_cast<int>(reader)) + ", threads " +
                     std::to_string(threads));
        Martif got;
        const ReadOutcome outcome = readMartif(doc, got, tiny);
        ASSERT_EQ(dump(outcome) + dump(got), dump(wanted) + dump(want));
      }
  }
}

} // namespace
