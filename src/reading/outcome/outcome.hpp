#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What most likely lies behind a fault in the document: the message of a failure ends with it
// and with what to do, in the words of messages.hpp.
enum class LikelyCause : unsigned char {
  None,           // the message itself says what to do
  BrokenMarkup,   // markup that XML does not allow: mend it, or export the term base again
  LegacyEncoding, // bytes that are not UTF-8: saved in an encoding such as Windows-1252
  CutShort,       // the document ends too early: a download or a copy cut short
  Encoding,       // the file is in another encoding, which encoding names
  Empty,          // the file holds no byte
};

// Where and why reading stopped. line and column are 1-based and count from the start of the
// buffer (columns in characters); both are 0 unless the reading failed at a position.
struct ReadOutcome {
  Ended ended = Ended::complete;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string message;
  LikelyCause cause = LikelyCause::None;
  // The encoding to convert the file from, when cause is Encoding: a name as the declaration
  // gives it (the characters of an encoding name only), or "UTF-16" or "UTF-32".
  std::string encoding;
  // The root element's start tag was accepted: reading got into the document proper.
  bool rootRead = false;

  bool ok() const { return ended == Ended::complete; }
  // Failed before the document proper (the root's start tag): nothing of it was read, and a
  // glossary made before stays as it is.
  bool failedBeforeRoot() const { return ended == Ended::failed && !rootRead; }
  // Failed inside the document: the entries before the fault were read.
  bool failedInDocument() const { return ended == Ended::failed && rootRead; }
};

// A failure of the document at line and column.
ReadOutcome failedAt(std::uint64_t line, std::uint64_t column, std::string message);

// The outcome of a reading that ended as how, with no position: running out of memory
// ("out of memory"), being cancelled ("cancelled") or not being sure ("not sure").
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

ReadOutcome failAt(std::string_view data, size_t offset, std::string message);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// name as a message may quote it: whole when short, else its first characters.
std::string shownName(std::string_view name);

// value as a message may quote it: on one line, in printable ASCII and not too long.
std::string printable(std::string_view value);

// What a root other than <martif> says about the file, and what to do about it.
std::string wrongRoot(std::string_view name);
