#include "termbase/entry_facts.hpp"

#include <string>

namespace {

// Counts one more entry into tally; true when it is the first.
bool count(EntryTally& tally) { return tally.count++ == 0; }

void add(EntryTally& tally, const EntryTally& later, std::uint64_t firstLine) {
  if (later.count == 0)
    return;
  if (tally.count == 0)
    tally.firstLine = later.firstLine + firstLine - 1;
  tally.count += later.count;
}

// A tab, LF or CR: what glossary readers take for the end of a field or of a row. XML text
// holds no other character from tab to CR, so one comparison a byte tells; they are counted
// over the whole field, which the compiler does many bytes at a time.
bool splitsRow(const std::string& field) {
  unsigned found = 0;
  for (const char c : field)
    found += static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
  return found != 0;
}

// The line feeds in field.
std::uint64_t lineFeeds(const std::string& field) {
  std::uint64_t n = 0;
  for (const char c : field)
    n += c == '\n';
  return n;
}

} // namespace

bool noteEntry(EntryFacts& facts, const TermEntry& entry, TigSets tigSets) {
  ++facts.entries;
  const size_t sets = entry.LangSets.size();
  const TermGrp* source = sets > 0 ? &entry.LangSets[0].Ntg.TermGroup : nullptr;
  const TermGrp* target = sets > 1 ? &entry.LangSets[1].Ntg.TermGroup : nullptr;
  const bool noSource = !source || source->Term.empty();
  const bool noTarget = !target || target->Term.empty();
  bool first = false;
  if (noSource && noTarget)
    first |= count(facts.termless);
  if ((noSource && (tigSets & 1)) || (noTarget && (tigSets & 2)))
    first |= count(facts.termInTig);
  if (sets < 2)
    first |= count(facts.fewLangSets);
  if ((source && (splitsRow(source->Term) || splitsRow(source->TermNote) ||
                  splitsRow(entry.LangSets[0].DGrp.Description))) ||
      (target && splitsRow(target->Term))) {
    first |= count(facts.splitRow);
    facts.lineBreaks += lineFeeds(source->Term) + lineFeeds(source->TermNote) +
                        lineFeeds(entry.LangSets[0].DGrp.Description) +
                        (target ? lineFeeds(target->Term) : 0);
  }
  return first;
}

void setFirstLines(EntryFacts& facts, std::uint64_t line) {
  for (EntryTally* tally : {&facts.termless, &facts.termInTig, &facts.fewLangSets, &facts.splitRow})
    if (tally->count != 0 && tally->firstLine == 0)
      tally->firstLine = line;
}

void addFacts(EntryFacts& facts, const EntryFacts& later, std::uint64_t firstLine) {
  facts.entries += later.entries;
  facts.lineBreaks += later.lineBreaks;
  add(facts.termless, later.termless, firstLine);
  add(facts.termInTig, later.termInTig, firstLine);
  add(facts.fewLangSets, later.fewLangSets, firstLine);
  add(facts.splitRow, later.splitRow, firstLine);
}
