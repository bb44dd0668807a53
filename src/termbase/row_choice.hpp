#pragma once

#include <string>

namespace tbx2glossary {

// Which term of a language set a row takes, where the set holds several.
enum class TermChoice : unsigned char {
  // The last: every term of the set is read into one field, and the last one read stays.
  Last,
  // The first.
  First,
  // The first whose termGrp (or <tig>) holds a termNote of type administrativeStatus that reads
  // preferredTerm-admn-sts; the first term where none does.
  Preferred,
};

// Which terms a reading puts in the rows, beyond the plain reading: off and empty by default,
// which reads each entry's first and second language sets by position, passes terms in <tig>
// over, takes the last term and the last note of a language set and the definition at
// langSet/descripGrp/descrip only. The console program keeps the defaults.
struct RowChoice {
  // Terms in <tig> are read too: a langSet/tig is read as if written <ntig><termGrp>...
  // </termGrp></ntig>.
  bool termsInTig = false;
  // When not empty, the row's source (target) terms come from the first language set of the
  // entry whose xml:lang is this language, compared byte for byte as the document writes it
  // ("en-US" is not "en", nor "EN" "en"); the fields are empty in an entry without one. Empty:
  // the entry's first (second) language set, by position.
  std::string sourceLanguage;
  std::string targetLanguage;
  // Which term of its source and target language sets a row takes. Under First and Preferred
  // the note comes from the termGrp of the term taken.
  TermChoice term = TermChoice::Last;
  // Where the source language set has no definition at descripGrp/descrip, the row takes a
  // descrip of type definition from elsewhere in the entry: from the source language set
  // outside a descripGrp (langSet/descrip, or under its ntig or its <tig> as read), else from
  // the term entry (termEntry/descrip, termEntry/descripGrp/descrip); the last of each place.
  bool definitionElsewhere = false;
  // When not empty, the note column takes only the termNotes of this type ("partOfSpeech"),
  // compared as written. Empty: a termNote of any type, the last.
  std::string noteType;
};

} // namespace tbx2glossary
