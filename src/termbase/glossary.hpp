#pragma once

#include "termbase/termbase.hpp"

#include <string>
#include <string_view>

// The fields of entry's glossary row, as they stand in entry.
struct RowFields {
  std::string_view sourceTerm;
  std::string_view sourceTermNote;
  std::string_view sourceDefinition;
  std::string_view targetTerm;
};

RowFields rowFields(const TermEntry& entry);

// Appends the glossary row of entry to out: source term, source term note, source
// definition and target term, each followed by a tab but the last, then LF.
void appendRow(std::string& out, const TermEntry& entry);
