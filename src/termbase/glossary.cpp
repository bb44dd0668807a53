#include "termbase/glossary.hpp"

namespace tbx2glossary {

namespace {

// A language set the entry lacks reads as empty, so every entry gives exactly one row.
const LangSet& langSetAt(const TermEntry& entry, std::uint32_t index) {
  static const LangSet empty;
  return index < entry.LangSets.size() ? entry.LangSets[index] : empty;
}

} // namespace

RowFields rowFields(const TermEntry& entry) {
  const LangSet& source = langSetAt(entry, entry.SourceSet);
  const LangSet& target = langSetAt(entry, entry.TargetSet);
  return {source.Ntg.TermGroup.Term, source.Ntg.TermGroup.TermNote, source.DGrp.Description,
          target.Ntg.TermGroup.Term};
}

void appendRow(std::string& out, const TermEntry& entry) {
  eachRowPart(entry, [&](std::string_view part) { out += part; });
}

} // namespace tbx2glossary
