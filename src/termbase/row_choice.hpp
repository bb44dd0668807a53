#pragma once

#include <string>

// Which terms a reading puts in the rows, beyond the plain reading: off and empty by default,
// which reads each entry's first and second language sets by position and passes terms in
// <tig> over. The console program keeps the defaults.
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
};
