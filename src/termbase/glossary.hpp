#pragma once

#include "termbase/entry_facts.hpp"
#include "termbase/termbase.hpp"

#include <string>
#include <string_view>
#include <vector>

// The glossary row of entry, told part by part to out (a function taking a string_view):
// source term, source term note, source definition and target term, each followed by a tab
// but the last, then LF.
template <typename Out> void eachRowPart(const TermEntry& entry, Out&& out) {
  static const LangSet none;
  // An entry with fewer than two language sets reads the missing ones as empty, so every
  // entry gives exactly one row.
  const LangSet& source = entry.LangSets.size() > 0 ? entry.LangSets[0] : none;
  const LangSet& target = entry.LangSets.size() > 1 ? entry.LangSets[1] : none;
  out(std::string_view(source.Ntg.TermGroup.Term));
  out(std::string_view("\t"));
  out(std::string_view(source.Ntg.TermGroup.TermNote));
  out(std::string_view("\t"));
  out(std::string_view(source.DGrp.Description));
  out(std::string_view("\t"));
  out(std::string_view(target.Ntg.TermGroup.Term));
  out(std::string_view("\n"));
}

// Appends the glossary row of entry to out.
void appendRow(std::string& out, const TermEntry& entry);

// The warnings to give after the rows, one line each, about the term entries read as facts
// tell of them; input names the term base. None when there is nothing to warn of.
std::vector<std::string> glossaryWarnings(const EntryFacts& facts, std::string_view input);
