#pragma once

#include "failures.hpp"
#include "termbase.hpp"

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
};

// The settings for a document of size bytes on this machine: every core, but one thread for
// a document too small to be worth splitting.
ReadSettings settingsFor(size_t size);

// Reads the term base document in data into martif, which must be empty. On failure martif
// keeps every term entry completed before the point of failure, and nothing after it. The
// result does not depend on settings.threads or settings.pieceSize.
ReadOutcome readMartif(std::string_view data, Martif& martif, const ReadSettings& settings = {});

// readMartif, but takes a root element of any name in place of <martif>: the XML conformance
// test runs documents of other types through the same reading.
ReadOutcome readAnyRoot(std::string_view data, Martif& martif);
