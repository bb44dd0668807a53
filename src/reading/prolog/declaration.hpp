#pragma once

// The XML declaration, read by its grammar (XML 1.0, production 23) a byte at a time: "<?xml",
// version, an optional encoding, an optional standalone, each once and in that order, each
// after white space, with = and a quoted value; then optional white space and "?>". Only
// version 1.0 and encoding UTF-8 are read.

#include "reading/outcome/outcome.hpp"

#include <string>

namespace tbx2glossary::detail {

// Where the reading of the declaration stands.
enum class DeclarationStep : unsigned char {
  Space,    // before a part or the "?>"
  Question, // a "?" there
  PartName,
  BeforeEquals,
  AfterEquals,
  Value,
};

// A value of the declaration as it is read.
struct DeclarationValue {
  // Its first bytes: all a message shows of it and whether more follow, and enough to compare
  // it with any word it may be, each shorter.
  std::string clip;
  // EncName so far: a letter, then letters, digits, ".", "_" and "-".
  bool encodingName = false;
  // The value folded as encoding names are compared (addToKey).
  std::string key;
};

struct Declaration {
  DeclarationStep step = DeclarationStep::Space;
  DeclarationPart next = DeclarationPart::Version; // the first part that may still come
  bool spaced = false;                             // white space stands before the part read
  Position partAt;                                 // where the part's name (or a "?") begins
  std::string name;                                // of the part, its first bytes
  DeclarationPart part = DeclarationPart::Version; // the part being read
  char quote = 0;
  Position quoteAt;
  Position valueAt;
  DeclarationValue value;
  // Once the declaration fails: what is wrong, and where.
  Fault fault;
  Position faultAt;
};

enum class DeclarationRead : unsigned char { On, Over, Failed };

// Reads c, the byte at at, of the declaration d after "<?xml" and white space: whether the
// declaration goes on, is over (its "?>" read) or has failed (d's fault says why).
DeclarationRead readInDeclaration(Declaration& d, Position at, char c);

// The input ended at at inside the declaration d: d's fault says what is wrong.
void endInDeclaration(Declaration& d, Position at);

} // namespace tbx2glossary::detail
