#include "termbase/glossary.hpp"

void appendRow(std::string& out, const TermEntry& entry) {
  eachRowPart(entry, [&](std::string_view part) { out += part; });
}

namespace {

// A warning about the entries of tally: "the term entry at line 7" then one, or "3 of the 10
// term entries, the first at line 7," then many.
std::string entryWarning(std::string_view input, const EntryTally& tally, std::uint64_t entries,
                         const char* one, const char* many) {
  std::string warning(input);
  if (tally.count == 1) {
    warning += ": the term entry at line " + std::to_string(tally.firstLine) + " ";
    warning += one;
  } else {
    warning += ": " + std::to_string(tally.count) + " of the " + std::to_string(entries) +
               " term entries, the first at line " + std::to_string(tally.firstLine) + ", ";
    warning += many;
  }
  return warning;
}

} // namespace

std::vector<std::string> glossaryWarnings(const EntryFacts& facts, std::string_view input) {
  std::vector<std::string> warnings;
  if (facts.splitRow.count != 0)
    warnings.push_back(entryWarning(
        input, facts.splitRow, facts.entries,
        "has a line break or a tab inside a field of its row, so in out.txt that row spans "
        "several lines or has more than four fields",
        "have a line break or a tab inside a field of their rows, so in out.txt those rows span "
        "several lines or have more than four fields"));
  if (facts.entries != 0 && facts.termless.count == facts.entries) {
    std::string warning(input);
    warning += facts.entries == 1
                   ? ": the one term entry has no term"
                   : ": none of the " + std::to_string(facts.entries) + " term entries has a term";
    warning += " at langSet/ntig/termGrp/term; terms in <tig> are not read, so no row of out.txt "
               "has a source or target term";
    warnings.push_back(std::move(warning));
  } else if (facts.termInTig.count != 0) {
    warnings.push_back(entryWarning(
        input, facts.termInTig, facts.entries,
        "holds its source or target term in <tig> rather than at langSet/ntig/termGrp/term; terms "
        "in <tig> are not read, so its row of out.txt lacks that term",
        "hold their source or target terms in <tig> rather than at langSet/ntig/termGrp/term; "
        "terms in <tig> are not read, so their rows of out.txt lack those terms"));
  }
  if (facts.fewLangSets.count != 0)
    warnings.push_back(entryWarning(input, facts.fewLangSets, facts.entries,
                                    "has fewer than two language sets, so its row of out.txt has "
                                    "no target term",
                                    "have fewer than two language sets, so their rows of out.txt "
                                    "have no target term"));
  return warnings;
}
