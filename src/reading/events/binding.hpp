#pragma once

// The binding: elements in, records out. It turns the elements and text of a term base, told
// in document order, into the records of a Martif, and notes the facts of each entry for the
// warnings. It knows nothing of readers, positions or pieces (events.hpp does).

#include "termbase/entry_facts.hpp"
#include "termbase/row_choice.hpp"
#include "termbase/termbase.hpp"
#include "text/xml_chars.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tbx2glossary::detail {

// Where a reader stands: the record whose element is open, or a string field's element.
enum class Place : unsigned char {
  Root,
  Martif,
  Text,
  Body,
  TermEntry,
  LangSet,
  DescripGrp,
  Ntig,
  TermGrp,
  // A <tig> read as an <ntig> holding a <termGrp> (RowChoice::termsInTig).
  Tig,
  // A descripGrp that is not the row's: at the term entry, or under an ntig, a termGrp or a
  // <tig> of the source language set; it returns to Binding::groupParent.
  DefinitionGrp,
  Field,
  Done,
};

// What the end of a field's element is acted on for.
enum class FieldKind : unsigned char {
  Plain,
  // A descrip of type definition in the source language set outside a descripGrp, or at the
  // term entry: read into Binding::pending, kept as the last with text of its place.
  SetDefinition,
  EntryDefinition,
  // A termNote of type administrativeStatus, under TermChoice::Preferred.
  Status,
};

struct Binding {
  Martif* martif = nullptr;
  Place place = Place::Root;
  // While place is Field: the string being filled, and the place to return to.
  std::string* field = nullptr;
  Place fieldParent = Place::Root;
  // Depth inside elements that bind to nothing; everything in them is passed over.
  std::uint64_t skip = 0;
  // A term entry is open (its record is the last of the body's).
  bool inEntry = false;
  // The root's start tag was accepted.
  bool rootRead = false;
  // Takes a root of any name in place of <martif> (the XML conformance test needs it).
  bool anyRoot = false;
  // Which terms go in the rows; the plain reading when null.
  const RowChoice* choice = nullptr;
  // For the warnings after the rows: the facts of the entries completed, and what was marked of
  // the open entry.
  EntryFacts facts;
  EntryMarks marks;
  // While place is Field: what its end is acted on for.
  FieldKind fieldKind = FieldKind::Plain;
  // Where a DefinitionGrp returns to.
  Place groupParent = Place::Root;
  // The language set open: whether it is the row's source (bit 0) or target (bit 1), the terms
  // read in it, and the index in facts.noteTypes of the type of its first termNote read in the
  // note column's place (noNoteType for none yet).
  unsigned char setRole = 0;
  bool setMixedNotes = false;
  std::uint32_t setTerms = 0;
  std::uint32_t setNoteType = 0;
  // How many types of termNotes were listed before the open entry (marks lists the entry's).
  std::size_t noteTypesBefore = 0;
  // Of choice, for the open entry: its terms are read apart (TermChoice First, Preferred), the
  // preferred one is looked for, and the note column's type (null: any).
  bool apart = false;
  bool preferred = false;
  const std::string* noteType = nullptr;
  // The last definitions with text of the open entry's source set outside a descripGrp and of
  // the entry itself, and the text of such a definition (or of a status) being read.
  std::string setDefinition;
  std::string entryDefinition;
  std::string pending;
  // Under TermChoice First and Preferred: the termGrp being read, apart from the records, and
  // what the language set's record holds: a term, a preferred one.
  TermGrp group;
  bool groupPreferred = false;
  bool keptTerm = false;
  bool keptPreferred = false;
};

// An attribute of a start tag, its value as XML gives it to an application (references
// replaced, white space normalized).
struct Attribute {
  std::string_view name;
  std::string_view value;
};

// Whether a start tag named name, told now, begins a term entry in <body>.
inline bool startsEntryInBody(const Binding& binding, std::string_view name) {
  return binding.skip == 0 && binding.place == Place::Body && localName(name) == "termEntry";
}

// A start tag: false when it is a root that is not <martif> (unless any root is taken).
bool bindStart(Binding& b, std::string_view name, std::span<const Attribute> atts);

// What an end tag ended, that the one who tells it must act on.
enum class BoundEnd : unsigned char {
  Other,
  // The root: whatever follows is not looked at.
  Root,
  // An entry, the first of a kind: the line of its start tag is wanted (setFirstLines).
  EntryWantingLine,
};

// The end tag of the innermost open element.
BoundEnd bindEnd(Binding& binding);

// Whether text told now would be kept.
inline bool takesText(const Binding& binding) { return binding.field && binding.skip == 0; }

// Text of the innermost open element (one text may come in several parts).
void bindText(Binding& binding, std::string_view text);

// Drops the entry being read, incomplete, after a failure.
void dropOpenEntry(Binding& binding);

} // namespace tbx2glossary::detail
