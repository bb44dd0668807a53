#include "termbase/row_store.hpp"

#include "termbase/glossary.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace tbx2glossary {

void addRowBytes(RowStore& store, std::string_view bytes) {
  while (!bytes.empty()) {
    if (store.blocks.empty() || store.blocks.back().used == store.blocks.back().size) {
      char* const room = static_cast<char*>(std::malloc(store.blockSize));
      if (!room)
        throw std::bad_alloc();
      RowBlock& block = store.blocks.emplace_back();
      block.bytes.reset(room);
      block.size = store.blockSize;
    }
    RowBlock& block = store.blocks.back();
    const std::size_t n = std::min(bytes.size(), block.size - block.used);
    std::memcpy(block.bytes.get() + block.used, bytes.data(), n);
    block.used += n;
    bytes.remove_prefix(n);
    store.bytes += n;
  }
}

void addRow(RowStore& store, const TermEntry& entry) {
  eachRowPart(entry, [&](std::string_view part) { addRowBytes(store, part); });
  ++store.rows;
}

namespace {

// The field of entry's row (as rowFields takes them) that is long, at least least bytes, and
// stands in the row once; null when none is.
std::string* longField(TermEntry& entry, std::size_t least) {
  std::string* longest = nullptr;
  const auto consider = [&](std::string& field) {
    if (field.size() >= least && (!longest || field.size() > longest->size()))
      longest = &field;
  };
  const std::size_t sets = entry.LangSets.size();
  if (entry.SourceSet < sets) {
    LangSet& source = entry.LangSets[entry.SourceSet];
    consider(source.Ntg.TermGroup.Term);
    consider(source.Ntg.TermGroup.TermNote);
    consider(source.DGrp.Description);
  }
  if (entry.TargetSet < sets && entry.TargetSet != entry.SourceSet)
    consider(entry.LangSets[entry.TargetSet].Ntg.TermGroup.Term);
  return longest;
}

} // namespace

void takeRow(RowStore& store, TermEntry& entry) {
  std::string* const field = longField(entry, std::max<std::size_t>(store.blockSize, 1));
  if (!field) {
    addRow(store, entry);
    return;
  }
  std::string before;
  std::string after;
  bool past = false;
  eachRowPart(entry, [&](std::string_view part) {
    if (!past && part.data() == field->data() && part.size() == field->size())
      past = true;
    else
      (past ? after : before) += part;
  });
  std::string row = std::move(*field);
  field->clear();
  // Within the field's room, where it has room (a field grown by doubling mostly has).
  row.insert(0, before);
  row += after;
  RowBlock& block = store.blocks.emplace_back();
  block.taken = std::move(row);
  block.size = block.used = block.taken.size();
  store.bytes += block.used;
  ++store.rows;
}

void appendRows(RowStore& store, RowStore& later) {
  // Rows in blocks mostly empty are copied, so that many small pieces do not leave a block each
  // mostly unused; blocks at least half full on the whole move as they are.
  if (later.bytes * 2 < later.blocks.size() * later.blockSize) {
    eachRowBlock(later, [&](std::string_view bytes) {
      addRowBytes(store, bytes);
      return true;
    });
    store.bytes -= later.bytes;
  } else {
    // The store's last block gets no more rows: its unused end goes back to the allocator.
    if (!store.blocks.empty() && store.blocks.back().bytes &&
        store.blocks.back().used < store.blocks.back().size && store.blocks.back().used > 0) {
      RowBlock& last = store.blocks.back();
      if (char* const shrunk = static_cast<char*>(std::realloc(last.bytes.get(), last.used))) {
        (void)last.bytes.release();
        last.bytes.reset(shrunk);
        last.size = last.used;
      }
    }
    store.blocks.insert(store.blocks.end(), std::make_move_iterator(later.blocks.begin()),
                        std::make_move_iterator(later.blocks.end()));
  }
  store.rows += later.rows;
  store.bytes += later.bytes;
  later.blocks.clear();
  later.rows = 0;
  later.bytes = 0;
}

} // namespace tbx2glossary
