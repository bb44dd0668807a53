#pragma once

// How a document is read: on how many threads, in pieces of what size, and whom to tell of
// the memory it no longer needs.

#include "reading/chunk_sizes.hpp"
#include "termbase/entry_facts.hpp"
#include "termbase/row_choice.hpp"
#include "termbase/row_store.hpp"
#include "termbase/termbase.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Told, as reading goes on, of the part of an input in memory (readMartif) that has been read
// and will not be looked at again: the caller may release or overwrite it. Called on the
// calling thread only.
using ParsedInput = std::function<void(std::string_view parsed)>;

// Which reader reads the stretches of the document: the fast reader, with expat where
// ours is not sure (what the program does), or one of them alone, for tests and benchmarks.
// Alone, the fast reader ends a stretch it is not sure of as Ended::notSure, with the
// message "not sure".
enum class Reader : unsigned char { FastThenExpat, ExpatOnly, FastOnly };

// The bytes of the document each reader read to the end of a stretch: the share the reader of
// our own takes.
struct ReaderShare {
  std::atomic<std::uint64_t> own{0};
  std::atomic<std::uint64_t> expat{0};
};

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
  ParsedInput parsed;
  // Hears the bytes of the input read so far, after each chunk and each piece joined, on the
  // calling thread: a reading that has not called it for long makes no progress.
  std::function<void(std::uint64_t)> progress;
  // When given, gets the facts of the entries read, for the warnings after the rows.
  EntryFacts* facts = nullptr;
  Reader reader = Reader::FastThenExpat;
  // The fast reader scans bytes one by one, as on a processor without vectors.
  bool plainScan = false;
  // When given, counts the bytes each reader read.
  ReaderShare* share = nullptr;
  // Which terms go in the rows: every reading gives the same rows and facts with it.
  RowChoice choice;
};
