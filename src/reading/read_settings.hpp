#pragma once

// How a document is read: on how many threads, in pieces of what size, where its entries go,
// whom to tell of its progress, and which terms its rows take.

#include "reading/chunk_sizes.hpp"
#include "reading/read_probes.hpp"
#include "termbase/entry_facts.hpp"
#include "termbase/row_choice.hpp"
#include "termbase/row_store.hpp"
#include "termbase/termbase.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tbx2glossary::detail {

// Where the term entries of the document go as the reading takes them, in document order: the
// sink moves or copies them out of entries, which the reading then clears and uses again. With
// takeRows, the reading forms the glossary row of each entry where it read it, on any thread,
// and hands the rows of each stretch to takeRows instead, in document order on the calling
// thread, which takes them out of the store it is given (leaving it empty): take is then not
// called. A long stretch read on in one pass is handed over in parts as it is read.
struct EntrySink {
  void (*take)(void* context, std::vector<TermEntry>& entries) = nullptr;
  void* context = nullptr;
  void (*takeRows)(void* context, RowStore& rows) = nullptr;
};

struct ReadSettings {
  // Threads that read pieces of the document side by side; 1 reads it in one pass.
  unsigned threads = 1;
  // Bytes a piece spans, about: a piece ends at the first split point after that many.
  size_t pieceSize = size_t{16} << 20;
  // How the input is read: the chunks, a split point's tag held, expat's slices.
  ChunkSizes chunks;
  // Hears the bytes of the input read so far, after each chunk and each piece joined, on the
  // calling thread: a reading that has not called it for long makes no progress.
  std::function<void(std::uint64_t)> progress;
  // When given, gets the facts of the entries read, for the warnings after the rows.
  EntryFacts* facts = nullptr;
  // Which terms go in the rows: every reading gives the same rows and facts with it.
  RowChoice choice;
  // Off in a conversion: for tests and benchmarks.
  ReadProbes probes;
};

} // namespace tbx2glossary::detail
