#pragma once

// How the reading of one piece of a document keeps in step with the others: the split points
// it watches for, the one it reached and the elements open there, and the flag that says its
// reading is no longer wanted.

#include "reading/events/open_elements.hpp"
#include "reading/outcome/outcome.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tbx2glossary::detail {

// Split points of a document read in pieces: offsets of <termEntry> start tags (any prefix)
// that may stand directly in <body>. A parser watching them stops at the first one it meets
// as a start tag with exactly the expected elements open around it: from there on, the
// parser of the next piece has read the document as this one would have.
struct SplitWatch {
  const std::vector<size_t>* points = nullptr; // ascending offsets in the document
  size_t next = 0;                             // the first point not yet passed
  std::int64_t base = 0;                       // offset in the document of the parser's first byte
  // The elements open at every split point; null when they are not known yet: the first
  // point met as an entry's start tag in <body> is taken, whatever is open around it.
  const OpenElements* context = nullptr;
  // Told of each point the parser goes past without stopping there; returns false when the
  // parser is to stop reading.
  std::function<bool(size_t point)> passed;
  // Set once reached: the point's index, where the parser counted it, and the elements open
  // around it.
  bool reached = false;
  size_t reachedAt = 0;
  Position where;
  OpenElements open;
  // Raised when what this parser reads is no longer wanted.
  const std::atomic<bool>* cancelled = nullptr;
};

// Tells watch of the points before offset that the parser is past: false when it is to stop.
bool passPoints(SplitWatch& watch, std::int64_t offset);

// Whether what watch's parser reads is no longer wanted.
inline bool isCancelled(const SplitWatch& watch) {
  return watch.cancelled && watch.cancelled->load(std::memory_order_relaxed);
}

// Whether a <termEntry> start tag at offset, with open around it, is the split point watch
// waits for next.
bool isNextSplit(const SplitWatch& watch, std::int64_t offset, const OpenElements& open);

} // namespace tbx2glossary::detail
