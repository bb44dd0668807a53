#pragma once

// The glossary's rows, formed as each term entry completes and kept until the document has
// been read: bytes end to end in blocks used as they fill, so that what the reading keeps is
// about the size of out.txt, with no allocation per field or per row.

#include "termbase/termbase.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary {

// A block's bytes come from malloc, so that a block left partly used can give its unused end
// back to the allocator (realloc) once no row will go there.
struct FreeBytes {
  void operator()(char* bytes) const { std::free(bytes); }
};

struct RowBlock {
  std::unique_ptr<char[], FreeBytes> bytes;
  std::size_t size = 0; // bytes it has room for
  std::size_t used = 0;
  // Or one row whose long field was taken over from its entry, the rest of the row put around
  // it (bytes is then null, and the block full).
  std::string taken;
};

inline const char* rowBytes(const RowBlock& block) {
  return block.bytes ? block.bytes.get() : block.taken.data();
}

struct RowStore {
  std::size_t blockSize = std::size_t{1} << 20;
  std::vector<RowBlock> blocks;
  std::uint64_t rows = 0;
  std::uint64_t bytes = 0;
};

// Adds the glossary row of entry (appendRow's) to store, part by part.
void addRow(RowStore& store, const TermEntry& entry);

// Adds the glossary row of entry, as addRow does, but a field of it as long as a block or more
// is taken over rather than copied (entry's field is left empty): a huge term is held once.
void takeRow(RowStore& store, TermEntry& entry);

// Adds bytes, whole rows, to store.
void addRowBytes(RowStore& store, std::string_view bytes);

// Moves the rows of later to the end of store's, leaving later empty. Blocks move as they are:
// a block's unused end stays unused.
void appendRows(RowStore& store, RowStore& later);

// The bytes of store, a block at a time, in order, to write (true to go on).
template <typename Write> bool eachRowBlock(const RowStore& store, Write&& write) {
  for (const RowBlock& block : store.blocks)
    if (block.used > 0 && !write(std::string_view(rowBytes(block), block.used)))
      return false;
  return true;
}

} // namespace tbx2glossary
