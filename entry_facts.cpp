/*
 * Tallies the entries whose rows come out incomplete or broken, keeping for each kind a count and
 * the line of the first one. noteEntry judges a single entry; addFacts joins the tallies of a
 * later part of the document to those before it, so parts must be added in document order.
 */
#include "entry_facts.hpp"

#include <string>

namespace {

void count(EntryTally& tally, std::uint64_t line) {
  if (tally.count++ == 0)
    tally.firstLine = line;
}

void add(EntryTally& tally, const EntryTally& later, std::uint64_t firstLine) {
  if (later.count == 0)
    return;
  if (tally.count == 0)
    tally.firstLine = later.firstLine + firstLine - 1;
  tally.count += later.count;
}

// A tab, LF or CR: what glossary readers take for the end of a field or of a row.
bool splitsRow(const std::string& field) {
  for (const char c : field)
    if (c == '\t' || c == '\n' || c == '\r')
      return true;
  return false;
}

} // namespace

void noteEntry(EntryFacts& facts, const TermEntry& entry, TigSets tigSets, std::uint64_t line) {
  ++facts.entries;
  const size_t sets = entry.LangSets.size();
  const TermGrp* source = sets > 0 ? &entry.LangSets[0].Ntg.TermGroup : nullptr;
  const TermGrp* target = sets > 1 ? &entry.LangSets[1].Ntg.TermGroup : nullptr;
  const bool noSource = !source || source->Term.empty();
  const bool noTarget = !target || target->Term.empty();
  if (noSource && noTarget)
    count(facts.termless, line);
  // Bit 0 of tigSets stands for the first language set, bit 1 for the second; a tig counts only
  // where the term read is empty.
  if ((noSource && (tigSets & 1)) || (noTarget && (tigSets & 2)))
    count(facts.termInTig, line);
  if (sets < 2)
    count(facts.fewLangSets, line);
  if ((source && (splitsRow(source->Term) || splitsRow(source->TermNote) ||
                  splitsRow(entry.LangSets[0].DGrp.Description))) ||
      (target && splitsRow(target->Term)))
    count(facts.splitRow, line);
}

void addFacts(EntryFacts& facts, const EntryFacts& later, std::uint64_t firstLine) {
  facts.entries += later.entries;
  add(facts.termless, later.termless, firstLine);
  add(facts.termInTig, later.termInTig, firstLine);
  add(facts.fewLangSets, later.fewLangSets, firstLine);
  add(facts.splitRow, later.splitRow, firstLine);
}
