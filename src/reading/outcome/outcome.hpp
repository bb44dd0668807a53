#pragma once

#include "reading/outcome/fault.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tbx2glossary {

// How a reading ended.
enum class Ended : unsigned char {
  // Read to the root's end tag, or to where the reading was to stop.
  complete,
  // At a fault of the document, or before the document proper: at line and column.
  failed,
  // The fast reader, reading alone, came to something it is not sure of.
  notSure,
  // What was being read is no longer wanted.
  cancelled,
  // Memory ran out: no fault of the document, so no position.
  outOfMemory,
};

// Where and why reading stopped. line and column are 1-based and count from the start of the
// buffer (columns in characters); both are 0 unless the reading failed at a position.
struct ReadOutcome {
  Ended ended = Ended::complete;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  // What was wrong, when the reading failed.
  Fault fault;
  // The root element's start tag was accepted: reading got into the document proper.
  bool rootRead = false;

  bool ok() const { return ended == Ended::complete; }
  // Failed before the document proper (the root's start tag): nothing of it was read, and a
  // glossary made before stays as it is.
  bool failedBeforeRoot() const { return ended == Ended::failed && !rootRead; }
};

// A failure of the document at line and column.
ReadOutcome failedAt(std::uint64_t line, std::uint64_t column, Fault fault);

// The outcome of a reading that ended as how, with no position: running out of memory, being
// cancelled or not being sure.
ReadOutcome endedAs(Ended how);

// The outcome of running out of memory while reading.
inline ReadOutcome outOfMemory() { return endedAs(Ended::outOfMemory); }

// A place in the buffer, 1-based, with line ends counted as the XML reader counts them:
// CR LF and a lone CR end one line, and a column is one character.
struct Position {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// The position of byte offset in data (a byte-order mark takes no column).
Position positionAt(std::string_view data, size_t offset);

// position, counted by a parser that began at start, as counted from the start of the buffer.
// The parser's first line began with lead characters that are not in the buffer.
Position shiftedBy(Position position, Position start, std::uint64_t lead = 0);

} // namespace tbx2glossary
