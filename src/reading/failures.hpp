#pragma once

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What most likely lies behind a fault in the document: the message of a failure ends with it
// and with what to do, in the words of messages.hpp.
enum class LikelyCause : unsigned char {
  None,           // the message itself says what to do
  BrokenMarkup,   // markup that XML does not allow: mend it, or export the term base again
  LegacyEncoding, // bytes that are not UTF-8: saved in an encoding such as Windows-1252
  CutShort,       // the document ends too early: a download or a copy cut short
};

// Where and why reading stopped. line and column are 1-based and count from the start of the
// buffer (columns in characters); both are 0 when ok.
struct ReadOutcome {
  bool ok = true;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string message;
  LikelyCause cause = LikelyCause::None;
  // The root element's start tag was accepted: reading got into the document proper.
  bool rootRead = false;
  // Memory ran out while reading: no fault of the document, so no position (line and column
  // are 0) and message is "out of memory".
  bool outOfMemory = false;
};

// The outcome of running out of memory while reading.
ReadOutcome outOfMemory();

// A place in the buffer, 1-based, with line ends counted as the XML reader counts them:
// CR LF and a lone CR end one line, and a column is one character.
struct Position {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// The characters in text: the bytes that do not continue a UTF-8 sequence. A column is one.
std::uint64_t characters(std::string_view text);

// The position of byte offset in data (a byte-order mark takes no column).
Position positionAt(std::string_view data, size_t offset);

// position, counted by a parser that began at start, as counted from the start of the buffer.
// The parser's first line began with lead characters that are not in the buffer.
Position shiftedBy(Position position, Position start, std::uint64_t lead = 0);

ReadOutcome failAt(std::string_view data, size_t offset, std::string message);

// The local part of a qualified name: what follows its last colon.
std::string_view localName(std::string_view name);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// name as a message may quote it: whole when short, else its first characters.
std::string shownName(std::string_view name);

// value as a message may quote it: on one line, in printable ASCII and not too long.
std::string printable(std::string_view value);

// What a root other than <martif> says about the file, and what to do about it.
std::string wrongRoot(std::string_view name);

// What is wrong at offset at of doc, where expat stopped with code and innermost is the
// element open there; declared names the entities that the document type declaration
// declares. For a mismatched end tag, at is where expat points: the name after "</".
std::string describe(XML_Error code, std::string_view doc, size_t at, std::string_view innermost,
                     const std::vector<std::string>& declared);

// What most likely lies behind the fault at offset at of doc, where expat stopped with code.
LikelyCause likelyCause(XML_Error code, std::string_view doc, size_t at);
