#include "termbase/glossary.hpp"

namespace {

// An entry with fewer than two language sets reads the missing ones as empty, so every
// entry gives exactly one row.
const LangSet& langSetAt(const TermEntry& entry, size_t index) {
  static const LangSet empty;
  return index < entry.LangSets.size() ? entry.LangSets[index] : empty;
}

} // namespace

RowFields rowFields(const TermEntry& entry) {
  const LangSet& source = langSetAt(entry, 0);
  const LangSet& target = langSetAt(entry, 1);
  return {source.Ntg.TermGroup.Term, source.Ntg.TermGroup.TermNote, source.DGrp.Description,
          target.Ntg.TermGroup.Term};
}

void appendRow(std::string& out, const TermEntry& entry) {
  eachRowPart(entry, [&](std::string_view part) { out += part; });
}
