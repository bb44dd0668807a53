#pragma once

// What was wrong where a reading failed: a kind and the few things of the document its words
// quote. The record holds no words: a front end has them written from it, so that readings in
// pieces compare their faults with one pass's as records.

#include <cstddef>
#include <string>
#include <string_view>

namespace tbx2glossary {

// The parts of an XML declaration, in the order they must come, then its "?>".
enum class DeclarationPart : unsigned char { Version, Encoding, Standalone, End };

enum class FaultKind : unsigned char {
  None,
  // Before the root element.
  EmptyFile,            // not one byte
  WideFile,             // the first bytes show UTF-16 or UTF-32: seen names which
  BinaryData,           // byte, never a character of XML, in text outside markup
  NoMarkup,             // text and no markup at all
  NoRoot,               // the input ends before a root element
  DeclarationNotFirst,  // "<?xml" after the start of the file
  UnsupportedVersion,   // seen: the version declared
  UnsupportedEncoding,  // seen: an encoding name, not UTF-8's
  OtherNameOfUtf8,      // seen: a name of UTF-8 other than "UTF-8"
  NameOfAscii,          // seen: a name of US-ASCII, which UTF-8 contains
  WideEncodingDeclared, // seen: UTF-16 or UTF-32 declared in a file whose bytes are not
  // A malformed XML declaration.
  UnknownPart,         // seen: the name of a part that is none of XML's
  VersionNotFirst,     // a part other than version first
  PartTwice,           // part
  PartOutOfOrder,      // part, after the part it must come before (laterPart)
  NoSpaceBeforePart,   // part
  NotAnEncodingName,   // seen: the value of encoding
  StandaloneValue,     // seen: a value of standalone other than yes or no
  UnexpectedCharacter, // byte, where part (the first that may still come) belongs
  NoVersion,           // the declaration ends before version
  NoEquals,            // after part
  UnquotedValue,       // of part
  UnclosedValue,       // of part: the file ends inside the quotes
  UnclosedDeclaration, // the file ends before its "?>"
  // The root element.
  WrongRoot, // seen: its name
  // Inside the document, as expat found it.
  MismatchedEndTag,      // seen: the end tag's name; expected: the element open, when known
  EndsEarly,             // expected: the element open there; empty: the root's end is missing
  InvalidUtf8,           // a byte sequence that is not UTF-8
  NotWellFormed,         // a character or markup that XML does not allow there
  UnfinishedMarkup,      // the document ends inside a tag or other markup
  PartialCharacter,      // the document ends inside a character
  UnfinishedCdata,       // the document ends inside a CDATA section
  UndefinedEntity,       // seen: the entity's name (empty when not found); declared
  ForbiddenCharacterRef, // a character reference to a character XML does not allow
  DuplicateAttribute,    //
  DeclarationInDocument, // an XML declaration after the root's start tag
  OtherExpatError,       // expatWords (the last kind)
};

struct Fault {
  FaultKind kind = FaultKind::None;
  // Of the document, what the words quote: a name, a value or an encoding, its first bytes
  // (faultTextKept, or what the reader keeps: enough to show it and whether more follow).
  std::string seen = {};
  // The element whose end tag was due, its first bytes as seen's.
  std::string expected = {};
  DeclarationPart part = DeclarationPart::Version;
  DeclarationPart laterPart = DeclarationPart::Version;
  // The byte of binary data, or the one that came where part belongs.
  unsigned char byte = 0;
  // The entity is declared in the document type declaration, which is never read.
  bool declared = false;
  // expat's own description of what it found, for a fault of no other kind (static text).
  std::string_view expatWords = {};

  bool operator==(const Fault&) const = default;
};

// Of a name or value a fault quotes, the bytes it keeps: all its words show of it (a name at
// most 60 bytes, a value 40), and one more, which tells that more follow.
constexpr std::size_t faultTextKept = 61;

inline std::string faultText(std::string_view text) {
  return std::string(text.substr(0, faultTextKept));
}

} // namespace tbx2glossary
