#include "termbase/glossary.hpp"

namespace {

// An entry with fewer than two language sets reads the missing ones as empty, so every
// entry gives exactly one row.
const LangSet& langSetAt(const TermEntry& entry, size_t index) {
  static const LangSet empty;
  return index < entry.LangSets.size() ? entry.LangSets[index] : empty;
}

} // namespace

void appendRow(std::string& out, const TermEntry& entry) {
  const LangSet& source = langSetAt(entry, 0);
  const LangSet& target = langSetAt(entry, 1);
  const TermGrp& sourceGroup = source.Ntg.TermGroup;
  out += sourceGroup.Term;
  out += '\t';
  out += sourceGroup.TermNote;
  out += '\t';
  out += source.DGrp.Description;
  out += '\t';
  out += target.Ntg.TermGroup.Term;
  out += '\n';
}
