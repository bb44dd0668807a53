#include "words/warnings.hpp"

#include "termbase/entry_facts.hpp"
#include "words/numbers.hpp"

#include <algorithm>
#include <cstddef>

namespace tbx2glossary::detail {

namespace {

using Warnings = std::vector<GlossaryWarning>;

std::string named(std::string_view text) { return std::string(text); }

// A warning about the entries of tally: "the term entry at line 7" then one, or "3 of the 10
// term entries, the first at line 7," then many.
std::string entryWarning(std::string_view input, const EntryTally& tally, std::uint64_t entries,
                         const std::string& one, const std::string& many) {
  std::string warning(input);
  if (tally.count == 1) {
    warning += ": the term entry at line " + std::to_string(tally.firstLine) + " ";
    warning += one;
  } else {
    warning += ": " + countInWords(tally.count) + " of the " + countInWords(entries) +
               " term entries, the first at line " + std::to_string(tally.firstLine) + ", ";
    warning += many;
  }
  return warning;
}

// How many languages are told by name in a list of them; the rest are "N more".
constexpr std::size_t languagesNamed = 5;

// "en, da and fr", "en, da, fr, de, it and 4 more": the first languages of names, and how many
// follow them (more: a list that stops at mostLanguages, of which there are more).
std::string languageList(const std::vector<std::string>& names, bool more) {
  std::string list;
  const std::size_t named = std::min(names.size(), languagesNamed);
  for (std::size_t i = 0; i < named; ++i) {
    if (i != 0)
      list += i + 1 == named && names.size() == named && !more ? " and " : ", ";
    list += names[i];
  }
  if (names.size() > named || more)
    list += " and " + std::string(more ? "more than " : "") + std::to_string(names.size() - named) +
            " more";
  return list;
}

std::vector<std::string> namesOf(const std::vector<LanguageCount>& met) {
  std::vector<std::string> names;
  for (const LanguageCount& l : met)
    names.push_back(l.language);
  return names;
}

// The languages of a column by count, most first (in order of first appearance among equals):
// "en in 120 term entries, de in 4 and fr in 1", or without counts once there are more than
// mostLanguages of them.
std::string columnList(const Languages& languages) {
  if (languages.more)
    return "more than " + std::to_string(mostLanguages) + " languages, among them " +
           languageList(namesOf(languages.met), true);
  std::vector<LanguageCount> byCount = languages.met;
  std::stable_sort(
      byCount.begin(), byCount.end(),
      [](const LanguageCount& a, const LanguageCount& b) { return a.count > b.count; });
  std::vector<std::string> names;
  for (const LanguageCount& l : byCount)
    names.push_back(l.language + " in " + countInWords(l.count) +
                    (names.empty() ? l.count == 1 ? " term entry" : " term entries" : ""));
  return std::to_string(languages.met.size()) + " languages, " + languageList(names, false);
}

// The language most of a column's entries have; the first met when the counts are not kept.
std::string_view mainLanguage(const Languages& languages) {
  const LanguageCount* main = nullptr;
  for (const LanguageCount& l : languages.met)
    if (!main || l.count > main->count)
      main = &l;
  return main ? std::string_view(main->language) : std::string_view();
}

// Where a column's terms come from: "each term entry's first language set", or "the first
// language set of xml:lang \"en\" in each term entry".
std::string columnSource(const std::string& chosen, std::string_view position) {
  if (!chosen.empty())
    return "the first language set of xml:lang \"" + chosen + "\" in each term entry";
  return "each term entry's " + std::string(position) + " language set";
}

// The warning about a column whose entries are in more than one language, or none.
void warnOfMixedColumn(Warnings& warnings, const FileNames& names, const EntryFacts& facts,
                       const ColumnLanguages& column, std::string_view which,
                       const std::string& from) {
  if (column.firstOther.count == 0)
    return;
  const Languages& languages = column.languages;
  const std::string first(languages.met.front().language);
  const std::string terms = std::string(which) + " term";
  const std::string inColumn = "the " + terms + "s of " + std::string(names.output) + " (from " +
                               from + ") are in " + columnList(languages);
  if (languages.more) {
    // How many entries are in the first language is not known past mostLanguages.
    warnings.push_back({WarningTopic::Languages, std::string(names.input) + ": " + inColumn +
                                                     "; the first term entry with a " + terms +
                                                     " in a language other than " + first +
                                                     " is at line " +
                                                     std::to_string(column.firstOther.firstLine)});
    return;
  }
  const EntryTally others{column.withLanguage.count - languages.met.front().count,
                          column.firstOther.firstLine};
  const std::string rest =
      " in a language other than " + first + ", that of the first " + terms + ": " + inColumn;
  warnings.push_back({WarningTopic::Languages,
                      entryWarning(names.input, others, facts.entries, "has its " + terms + rest,
                                   "have their " + terms + "s" + rest)});
}

// "en (the first language set of each term entry)", or "en (as chosen)": the language of a
// column and where it comes from; "no language" for a column without.
std::string columnLanguage(const ColumnLanguages& column, const std::string& chosen,
                           std::string_view position) {
  const std::string_view main = mainLanguage(column.languages);
  std::string words =
      main.empty() ? std::string("language sets without xml:lang") : std::string(main);
  if (!chosen.empty())
    return words + " (as chosen)";
  return words + " (" + std::string(position) + ")";
}

// What a row holds of a language set of several terms, as chosen.
std::string termTaken(TermChoice choice, bool many) {
  const std::string hold = many ? "hold" : "holds";
  switch (choice) {
  case TermChoice::First:
    return hold + " the first of them, as chosen,";
  case TermChoice::Preferred:
    return hold +
           " the preferred one (administrativeStatus preferredTerm-admn-sts) or, where none is, "
           "the first, as chosen,";
  case TermChoice::Last:
    break;
  }
  return hold + " the last of them";
}

// The warnings about what a row leaves out of its entry: terms, a definition, notes of other
// types.
void warnOfLeftOut(Warnings& warnings, const EntryFacts& facts, const FileNames& names,
                   const RowChoice& choice) {
  const std::string output = named(names.output);
  const bool asRead = choice.term == TermChoice::Last;
  if (facts.severalTerms.count != 0) {
    const std::string advice = asRead ? "; " + std::string(names.termAdvice) : std::string();
    warnings.push_back(
        {WarningTopic::Term,
         entryWarning(names.input, facts.severalTerms, facts.entries,
                      "has more than one term in its source or target language set (synonyms, "
                      "abbreviations, "
                      "deprecated terms), so its row of " +
                          output + " " + termTaken(choice.term, false) +
                          " and leaves the others out" + advice,
                      "have more than one term in their source or target language sets (synonyms, "
                      "abbreviations, deprecated terms), so their rows of " +
                          output + " " + termTaken(choice.term, true) +
                          " and leave the others out" + advice)});
  }
  if (facts.definitionElsewhere.count != 0) {
    const std::string where = " a descrip of type definition elsewhere (at the term entry, or in "
                              "the language set outside a descripGrp), so the definition";
    const std::string advice = "; " + std::string(names.definitionAdvice);
    warnings.push_back(
        {WarningTopic::DefinitionElsewhere,
         entryWarning(names.input, facts.definitionElsewhere, facts.entries,
                      "has no definition at langSet/descripGrp/descrip of its source language set, "
                      "where the "
                      "rows' definitions are read, but holds" +
                          where + " of its row of " + output + " is empty" + advice,
                      "have no definition at langSet/descripGrp/descrip of their source language "
                      "sets, where "
                      "the rows' definitions are read, but hold" +
                          where + "s of their rows of " + output + " are empty" + advice)});
  }
  if (facts.mixedNotes.count != 0) {
    const Languages& types = facts.noteTypes;
    const std::string count = types.more ? "more than " + std::to_string(mostLanguages)
                                         : std::to_string(types.met.size());
    const std::string last =
        asRead ? "the last of them," : "the last of the term taken, as chosen,";
    const std::string rest = " of whatever type: the termNotes of the source language sets are "
                             "of " +
                             count + " types (" + languageList(namesOf(types.met), types.more) +
                             "); " + std::string(names.noteAdvice);
    warnings.push_back(
        {WarningTopic::NoteType,
         entryWarning(
             names.input, facts.mixedNotes, facts.entries,
             "holds termNotes of more than one type in its source language set, so the note of its "
             "row of " +
                 output + " is " + last + rest,
             "hold termNotes of more than one type in their source language sets, so the notes of "
             "their rows of " +
                 output + " are " + last + rest)});
  }
}

// The warnings about the terms read: none in any entry, or some kept in <tig>.
void warnOfTerms(Warnings& warnings, const EntryFacts& facts, const FileNames& names,
                 const RowChoice& choice) {
  const std::string output = named(names.output);
  // How the front end has terms kept in <tig> read as they are.
  const std::string tigRewrite = "; " + std::string(names.tigAdvice);
  if (facts.entries != 0 && facts.termless.count == facts.entries) {
    std::string warning(names.input);
    warning += facts.entries == 1
                   ? ": the one term entry has no term"
                   : ": none of the " + countInWords(facts.entries) + " term entries has a term";
    if (choice.termsInTig)
      warning += " at langSet/ntig/termGrp/term or langSet/tig/term, so no row of " + output +
                 " has a source or target term";
    else
      warning += " at langSet/ntig/termGrp/term; terms in <tig> are not read, so no row of " +
                 output + " has a source or target term" + tigRewrite;
    // Read as chosen, terms in <tig> are no longer what the warning is about.
    warnings.push_back(
        {choice.termsInTig ? WarningTopic::None : WarningTopic::TermsInTig, std::move(warning)});
  } else if (facts.termInTig.count != 0) {
    warnings.push_back(
        {WarningTopic::TermsInTig,
         entryWarning(
             names.input, facts.termInTig, facts.entries,
             "holds its source or target term in <tig> rather than at langSet/ntig/termGrp/term; "
             "terms "
             "in <tig> are not read, so its row of " +
                 output + " lacks that term" + tigRewrite,
             "hold their source or target terms in <tig> rather than at langSet/ntig/termGrp/term; "
             "terms in <tig> are not read, so their rows of " +
                 output + " lack those terms" + tigRewrite)});
  }
}

// The warnings about the language sets a row is made of: too few of them, or two of the same
// language.
void warnOfLanguageSets(Warnings& warnings, const EntryFacts& facts, const FileNames& names,
                        const RowChoice& choice) {
  const std::string output = named(names.output);
  const bool chosen = !choice.sourceLanguage.empty() || !choice.targetLanguage.empty();
  if (facts.fewLangSets.count != 0 && !chosen)
    warnings.push_back(
        {WarningTopic::None, entryWarning(names.input, facts.fewLangSets, facts.entries,
                                          "has fewer than two language sets, so its row of " +
                                              output + " has no target term",
                                          "have fewer than two language sets, so their rows of " +
                                              output + " have no target term")});
  else if (facts.fewLangSets.count != 0)
    warnings.push_back(
        {WarningTopic::Languages,
         entryWarning(
             names.input, facts.fewLangSets, facts.entries,
             "has no language set of the source or the target language chosen, so its row of " +
                 output + " lacks that language's term",
             "have no language set of the source or the target language chosen, so their rows of " +
                 output + " lack that language's terms")});
  if (facts.sameLanguage.count != 0)
    warnings.push_back(
        {WarningTopic::Languages,
         entryWarning(
             names.input, facts.sameLanguage, facts.entries,
             "has its source and target terms in language sets of the same language, so the target "
             "term of its row of " +
                 output + " is a synonym in that language, not a translation",
             "have their source and target terms in language sets of the same language, so the "
             "target terms of their rows of " +
                 output + " are synonyms in that language, not translations")});
}

// The warning about entries of more language sets than a row holds.
void warnOfManyLanguageSets(Warnings& warnings, const EntryFacts& facts, const FileNames& names,
                            const RowChoice& choice) {
  if (facts.manyLangSets.count == 0 || facts.languages.met.empty())
    return;
  const Languages& all = facts.languages;
  const std::string count =
      all.more ? "more than " + std::to_string(mostLanguages) : std::to_string(all.met.size());
  const std::string rest =
      " more than two language sets, but a row holds two: the term base holds " + count +
      (all.met.size() == 1 && !all.more ? " language" : " languages") + " (" +
      languageList(namesOf(all.met), all.more) + "), and the rows of " + named(names.output) +
      " hold " +
      columnLanguage(facts.source, choice.sourceLanguage, "each term entry's first language set") +
      " and " + columnLanguage(facts.target, choice.targetLanguage, "the second");
  warnings.push_back(
      {WarningTopic::Languages,
       entryWarning(names.input, facts.manyLangSets, facts.entries, "has" + rest, "have" + rest)});
}

} // namespace

std::vector<std::string> glossaryWarnings(const EntryFacts& facts, const FileNames& names,
                                          const RowChoice& choice) {
  std::vector<std::string> texts;
  for (GlossaryWarning& warning : topicalWarnings(facts, names, choice))
    texts.push_back(std::move(warning.text));
  return texts;
}

std::vector<GlossaryWarning> topicalWarnings(const EntryFacts& facts, const FileNames& names,
                                             const RowChoice& choice) {
  const std::string output = named(names.output);
  Warnings warnings;
  if (facts.splitRow.count != 0)
    warnings.push_back(
        {WarningTopic::None,
         entryWarning(names.input, facts.splitRow, facts.entries,
                      "has a line break or a tab inside a field of its row, so in " + output +
                          " that row spans several lines or has more than four fields",
                      "have a line break or a tab inside a field of their rows, so in " + output +
                          " those rows span several lines or have more than four fields")});
  warnOfTerms(warnings, facts, names, choice);
  warnOfLanguageSets(warnings, facts, names, choice);
  warnOfMixedColumn(warnings, names, facts, facts.source, "source",
                    columnSource(choice.sourceLanguage, "first"));
  warnOfMixedColumn(warnings, names, facts, facts.target, "target",
                    columnSource(choice.targetLanguage, "second"));
  warnOfManyLanguageSets(warnings, facts, names, choice);
  warnOfLeftOut(warnings, facts, names, choice);
  return warnings;
}

} // namespace tbx2glossary::detail

namespace tbx2glossary {

std::string_view warningTopicName(WarningTopic topic) {
  switch (topic) {
  case WarningTopic::None:
    break;
  case WarningTopic::TermsInTig:
    return "termsInTig";
  case WarningTopic::Term:
    return "term";
  case WarningTopic::DefinitionElsewhere:
    return "definitionElsewhere";
  case WarningTopic::NoteType:
    return "noteType";
  case WarningTopic::Languages:
    return "languages";
  }
  return "none";
}

} // namespace tbx2glossary
