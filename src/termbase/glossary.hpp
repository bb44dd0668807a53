#pragma once

#include "termbase/termbase.hpp"

#include <string>
#include <string_view>

namespace tbx2glossary {

// The fields of entry's glossary row, as they stand in entry.
struct RowFields {
  std::string_view sourceTerm;
  std::string_view sourceTermNote;
  std::string_view sourceDefinition;
  std::string_view targetTerm;
};

// The source fields come from the language set entry.SourceSet, the target term from
// entry.TargetSet (by position the first and the second). A language set the entry lacks reads
// as empty, so every entry gives exactly one row.
RowFields rowFields(const TermEntry& entry);

// The glossary row of entry, told part by part to out (a function taking a string_view):
// source term, source term note, source definition and target term, each followed by a tab
// but the last, then LF.
template <typename Out> void eachRowPart(const TermEntry& entry, Out&& out) {
  const RowFields fields = rowFields(entry);
  out(fields.sourceTerm);
  out(std::string_view("\t"));
  out(fields.sourceTermNote);
  out(std::string_view("\t"));
  out(fields.sourceDefinition);
  out(std::string_view("\t"));
  out(fields.targetTerm);
  out(std::string_view("\n"));
}

// Appends the glossary row of entry to out.
void appendRow(std::string& out, const TermEntry& entry);

} // namespace tbx2glossary
