/*
 * Keeps running tallies over term entries and joins those of separate parts of a document.
 * noteEntry takes a completed entry, raises the tallies it falls under and says whether one was
 * raised for the first time; setFirstLines then fills in the line. addFacts joins the facts of a
 * later part and shifts their lines; parts must come in document order, as first lines and the
 * order of the lists depend on it. Languages and note types use the same bounded list, searched
 * from a hint.
 */
#include "termbase/entry_facts.hpp"

#include <algorithm>
#include <string>

namespace tbx2glossary {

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
  // Tab is 9 and CR 13, so a hit gives 0 to 4; a byte below tab wraps round to a high value and
  // misses.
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

const LangSet* setAt(const TermEntry& entry, std::uint32_t index) {
  return index < entry.LangSets.size() ? &entry.LangSets[index] : nullptr;
}

// Counts the entry whose set for column has language (not empty) into column.
bool noteColumn(ColumnLanguages& column, std::string_view language, std::uint32_t& hint) {
  bool first = count(column.withLanguage);
  // noteLanguage stands first because it also counts the language: behind the other test it would
  // no longer be called once firstOther is set. Index 0 is the language the column met first.
  if (noteLanguage(column.languages, language, hint) != 0 && column.firstOther.count == 0)
    first |= count(column.firstOther);
  return first;
}

void addColumn(ColumnLanguages& column, const ColumnLanguages& later, std::uint64_t firstLine) {
  if (later.withLanguage.count == 0)
    return;
  // later's other language is other than its own first entry's: where that is not the first
  // entry's of column, later's first entry with a language is the first in another.
  if (column.firstOther.count == 0) {
    if (column.withLanguage.count != 0 &&
        column.languages.met.front().language != later.languages.met.front().language)
      column.firstOther = {1, later.withLanguage.firstLine + firstLine - 1};
    else
      add(column.firstOther, later.firstOther, firstLine);
  }
  add(column.withLanguage, later.withLanguage, firstLine);
  addLanguages(column.languages, later.languages);
}

void forgetCounts(Languages& languages) {
  for (LanguageCount& l : languages.met)
    l.count = 0;
}

} // namespace

std::size_t noteLanguage(Languages& languages, std::string_view language, std::uint32_t& hint) {
  std::vector<LanguageCount>& met = languages.met;
  std::size_t at = hint;
  // Nearly always the language of the entry before: one comparison.
  if (at >= met.size() || met[at].language != language) {
    at = 0;
    while (at < met.size() && met[at].language != language)
      ++at;
  }
  if (at == met.size()) {
    // An unlisted language on a full list clears the counts, once, and leaves hint alone. The
    // index returned then lies past the end of met and must not be used to reach into it.
    if (met.size() == mostLanguages) {
      if (!languages.more) {
        languages.more = true;
        forgetCounts(languages);
      }
      return mostLanguages;
    }
    met.push_back({std::string(language), 0});
  }
  hint = static_cast<std::uint32_t>(at);
  if (!languages.more)
    ++met[at].count;
  return at;
}

// New languages go to the end, which keeps the order of first appearance. With 60 listed and 7 new
// ones in later, 4 are added, 3 are left out, more is set and the counts go to 0.
void addLanguages(Languages& languages, const Languages& later) {
  for (const LanguageCount& l : later.met) {
    std::size_t at = 0;
    while (at < languages.met.size() && languages.met[at].language != l.language)
      ++at;
    if (at < languages.met.size())
      languages.met[at].count += l.count;
    else if (languages.met.size() < mostLanguages)
      languages.met.push_back(l);
    else
      languages.more = true;
  }
  languages.more |= later.more;
  if (languages.more)
    forgetCounts(languages);
}

std::uint32_t listName(Languages& names, std::string_view name, std::uint32_t& hint) {
  std::vector<LanguageCount>& met = names.met;
  std::size_t at = hint;
  if (at >= met.size() || met[at].language != name) {
    at = 0;
    while (at < met.size() && met[at].language != name)
      ++at;
    if (at == met.size()) {
      if (met.size() == mostLanguages)
        return mostLanguages;
      met.push_back({std::string(name), 0});
    }
  }
  hint = static_cast<std::uint32_t>(at);
  return hint;
}

void countNames(Languages& names, std::uint64_t met, bool more) {
  if (more && !names.more) {
    names.more = true;
    forgetCounts(names);
  }
  if (names.more)
    return;
  // Goes through the bits from the lowest: a met of 5 counts names.met[0] and names.met[2]. A bit
  // may be set only for an index that is listed, as there is no bounds check here.
  for (std::size_t i = 0; met != 0; ++i, met >>= 1)
    names.met[i].count += met & 1;
}

bool noteEntry(EntryFacts& facts, TermEntry& entry, const EntryMarks& marks) {
  const unsigned char tigSets = marks.tigSets;
  bool definitionElsewhere = false;
  // Done before the fields are tested below, so that a definition taken from elsewhere also counts
  // towards splitRow and lineBreaks. A definition the source set already has is kept.
  if (entry.SourceSet < entry.LangSets.size() && marks.definition && !marks.definition->empty()) {
    std::string& definition = entry.LangSets[entry.SourceSet].DGrp.Description;
    if (definition.empty()) {
      if (marks.takeDefinition)
        definition = *marks.definition;
      else
        definitionElsewhere = true;
    }
  }
  if (marks.noteTypes != 0 || marks.moreNoteTypes)
    countNames(facts.noteTypes, marks.noteTypes, marks.moreNoteTypes);
  ++facts.entries;
  const size_t sets = entry.LangSets.size();
  const LangSet* sourceSet = setAt(entry, entry.SourceSet);
  const LangSet* targetSet = setAt(entry, entry.TargetSet);
  const TermGrp* source = sourceSet ? &sourceSet->Ntg.TermGroup : nullptr;
  const TermGrp* target = targetSet ? &targetSet->Ntg.TermGroup : nullptr;
  const bool noSource = !source || source->Term.empty();
  const bool noTarget = !target || target->Term.empty();
  // Joined with |= and not ||, which would stop calling count after the first true and lose
  // tallies.
  bool first = false;
  if (noSource && noTarget)
    first |= count(facts.termless);
  if ((noSource && (tigSets & 1)) || (noTarget && (tigSets & 2)))
    first |= count(facts.termInTig);
  if (!sourceSet || !targetSet)
    first |= count(facts.fewLangSets);
  if ((source && (splitsRow(source->Term) || splitsRow(source->TermNote) ||
                  splitsRow(sourceSet->DGrp.Description))) ||
      (target && splitsRow(target->Term))) {
    first |= count(facts.splitRow);
    // Under a choice of languages, the entry may have a target set and no source set.
    if (source)
      facts.lineBreaks += lineFeeds(source->Term) + lineFeeds(source->TermNote) +
                          lineFeeds(sourceSet->DGrp.Description);
    if (target)
      facts.lineBreaks += lineFeeds(target->Term);
  }
  if (sets > 2)
    first |= count(facts.manyLangSets);
  LanguageHints& hints = facts.hints;
  // Sets from the sixteenth on share the last hint; a hint that misses costs a search, not a wrong
  // count.
  for (size_t i = 0; i < sets; ++i)
    if (const std::string& language = entry.LangSets[i].Lang; !language.empty())
      noteLanguage(facts.languages, language, hints.sets[std::min(i, hints.sets.size() - 1)]);
  const bool sourceLanguage = sourceSet && !sourceSet->Lang.empty();
  const bool targetLanguage = targetSet && !targetSet->Lang.empty();
  if (sourceLanguage)
    first |= noteColumn(facts.source, sourceSet->Lang, hints.source);
  if (targetLanguage)
    first |= noteColumn(facts.target, targetSet->Lang, hints.target);
  if (sourceLanguage && targetLanguage && sourceSet->Lang == targetSet->Lang)
    first |= count(facts.sameLanguage);
  if (marks.severalTerms)
    first |= count(facts.severalTerms);
  if (definitionElsewhere)
    first |= count(facts.definitionElsewhere);
  if (marks.mixedNotes)
    first |= count(facts.mixedNotes);
  return first;
}

void setFirstLines(EntryFacts& facts, std::uint64_t line) {
  const auto setFirst = [line](EntryTally& tally) {
    if (tally.count != 0 && tally.firstLine == 0)
      tally.firstLine = line;
  };
  for (const FactsTally& t : factsTallies)
    setFirst(facts.*t.tally);
  for (const FactsColumn& c : factsColumns)
    for (const ColumnTally& t : columnTallies)
      setFirst(facts.*c.column.*t.tally);
}

void addFacts(EntryFacts& facts, const EntryFacts& later, std::uint64_t firstLine) {
  facts.entries += later.entries;
  facts.lineBreaks += later.lineBreaks;
  for (const FactsTally& t : factsTallies)
    add(facts.*t.tally, later.*t.tally, firstLine);
  for (const FactsColumn& c : factsColumns)
    addColumn(facts.*c.column, later.*c.column, firstLine);
  // The hints of facts stay usable, as joining only adds to the end of the lists; those of later
  // are not taken over.
  addLanguages(facts.languages, later.languages);
  addLanguages(facts.noteTypes, later.noteTypes);
}

} // namespace tbx2glossary
