#pragma once

// The document type declaration, read only to find its end and the names of the general
// entities its internal subset declares: they are never expanded, but a message about a
// reference to one can say so.

#include <cstddef>
#include <string>
#include <vector>

namespace tbx2glossary::detail {

// Where the reading of the declaration stands, after "<!DOCTYPE".
enum class DoctypeStep : unsigned char {
  Between,    // between its markup
  Quoted,     // in a quoted string
  Open,       // "<" in the internal subset
  Bang,       // "<!"
  BangDash,   // "<!-"
  EntityWord, // in "<!ENTITY" (matched: its bytes so far)
  Comment,    // in a comment (matched: the dashes just read, up to 2)
  Pi,         // in a processing instruction (matched: 1 after a "?")
};

// A name an <!ENTITY declaration gives, read as the declaration goes on.
enum class EntityNote : unsigned char { Idle, AfterWord, Spaces, Name };

struct Doctype {
  // Gets the names of the entities declared, when given.
  std::vector<std::string>* declared = nullptr;
  DoctypeStep step = DoctypeStep::Between;
  std::size_t matched = 0;
  char quote = 0;
  bool inSubset = false;
  EntityNote note = EntityNote::Idle;
  std::string entity;
};

// A document type declaration begins: its "<!DOCTYPE" was read.
void startDoctype(Doctype& d);

// Reads c in the declaration: true once it has ended (c is its ">").
bool readInDoctype(Doctype& d, char c);

// The input has ended: a name being read is declared.
void endDoctype(Doctype& d);

} // namespace tbx2glossary::detail
