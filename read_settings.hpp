#pragma once

// How a document is read: on how many threads, in pieces of what size, and whom to tell of
// the memory it no longer needs.

#include "entry_facts.hpp"

#include <cstddef>
#include <functional>
#include <string_view>

// Told, as reading goes on, of the part of the input that has been read and will not be
// looked at again: the caller may release its memory. Called on the calling thread only.
using ParsedInput = std::function<void(std::string_view parsed)>;

struct ReadSettings {
  // Threads that read pieces of the document side by side; 1 reads it in one pass.
  unsigned threads = 1;
  // Bytes a piece spans, about: a piece ends at the first split point after that many.
  size_t pieceSize = size_t{16} << 20;
  ParsedInput parsed;
  // Called on a thread reading a piece, about once a MiB, with a block that thread has lately
  // allocated for the records: the caller may tune the memory the thread allocates from.
  std::function<void(const void* recent)> allocated;
  // When given, gets the facts of the entries read, for the warnings after the rows.
  EntryFacts* facts = nullptr;
};
