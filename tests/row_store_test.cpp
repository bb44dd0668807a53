// The glossary's rows kept in blocks, and the rows of pieces joined to them.

#include "termbase/glossary.hpp"
#include "termbase/row_store.hpp"
#include "termbase/termbase.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

using namespace tbx2glossary;

namespace {

TermEntry rowEntry(int i) {
  TermEntry entry;
  entry.LangSets.resize(2);
  entry.LangSets[0].Ntg.TermGroup.Term = 't' + std::to_string(i);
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

// Rows added and joined from pieces read the same as the rows appended to one string, across
// blocks of a few bytes. A piece's store may have blocks of another size than the store it
// joins, moved or copied: rows added after the join fill each block to its own size, never past
// it.
TEST(RowStore, KeepsRowsAcrossBlocksAndJoins) {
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
    }
}

} // namespace
