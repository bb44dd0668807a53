#pragma once

#include "termbase/termbase.hpp"

#include <string>

// Appends the glossary row of entry to out: source term, source term note, source
// definition and target term, each followed by a tab but the last, then LF.
void appendRow(std::string& out, const TermEntry& entry);
