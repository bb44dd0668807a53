#pragma once

#include "termbase/termbase.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary {

// Facts about the term entries read that the warnings after the rows tell of. They are kept
// beside the records, not in them: a few counters a reading, whatever the number of entries.

// Entries of one kind: how many, and the line in the input of the first one's start tag
// (0 while there is none).
struct EntryTally {
  std::uint64_t count = 0;
  std::uint64_t firstLine = 0;
};

// A language as the xml:lang of a language set writes it, and how often it was met.
struct LanguageCount {
  std::string language;
  std::uint64_t count = 0;
};

// The most languages a list of languages holds: a term base of more is told of as one of
// "more than" that many, and the memory the lists take does not grow with the input.
inline constexpr std::size_t mostLanguages = 64;

// Languages met, in order of first appearance: the first mostLanguages of them. Past that
// many, more is set and the counts are no longer kept (all 0), so that the lists of the pieces
// of a document join into exactly the list of one pass. An empty xml:lang, or none, is no
// language and is not counted.
struct Languages {
  std::vector<LanguageCount> met;
  bool more = false;
};

// The languages of one column of the rows: of the language sets the rows take their source
// (or target) terms from.
struct ColumnLanguages {
  // The entries each language's set gave the column.
  Languages languages;
  // Entries whose set for the column has a language.
  EntryTally withLanguage;
  // The first entry whose set for the column has a language other than that of the first
  // (languages.met[0]): count 1 once there is one. How many there are is told by the counts of
  // the languages, which a piece of the document alone could not tell, not knowing the first.
  EntryTally firstOther;
};

// Where the last entries found their languages in the lists, to look there first: not a fact,
// and no part of what two readings compare.
struct LanguageHints {
  std::array<std::uint32_t, 16> sets{};
  std::uint32_t source = 0;
  std::uint32_t target = 0;
  std::uint32_t noteType = 0;
};

struct EntryFacts {
  std::uint64_t entries = 0;
  // The row has neither a source nor a target term.
  EntryTally termless;
  // The row lacks its source or its target term, and that language set holds a <tig>, where
  // terms stand that are not read.
  EntryTally termInTig;
  // The row has no language set for its source or its target: by position, the entry has fewer
  // than two language sets, and the row has no target term.
  EntryTally fewLangSets;
  // A field of the row holds a line end or a tab: the row spans several lines of the glossary
  // or has more than four fields.
  EntryTally splitRow;
  // The line feeds inside the fields of the rows: the lines of the glossary beyond its rows.
  std::uint64_t lineBreaks = 0;
  // The row's source and target language sets have the same language: the target term is a
  // synonym, not a translation.
  EntryTally sameLanguage;
  // More than two language sets: the row holds two of the entry's languages.
  EntryTally manyLangSets;
  // The languages of all language sets, in order of first appearance, each counted a set: what
  // a front end may offer to choose from (RowChoice).
  Languages languages;
  // The languages of the rows' source and target columns.
  ColumnLanguages source;
  ColumnLanguages target;
  // The row's source or target language set holds more than one term, of which the row holds
  // one (RowChoice::term says which).
  EntryTally severalTerms;
  // The row has no definition, while the entry holds a descrip of type definition elsewhere:
  // in the source language set outside a descripGrp, or at the term entry.
  EntryTally definitionElsewhere;
  // The row's source language set holds termNotes of more than one type, while the note column
  // takes one of any type.
  EntryTally mixedNotes;
  // The types of the termNotes of the rows' source language sets where the note column reads
  // them, in order of first appearance, each counted a termNote: what a front end may offer to
  // choose from (RowChoice::noteType). A termNote without a type is not counted.
  Languages noteTypes;
  LanguageHints hints;
};

// The tallies of EntryFacts, each once with its name, for what goes over all of them: the
// first lines set, the facts of a later part of the document added, the facts compared.
struct FactsTally {
  std::string_view name;
  EntryTally EntryFacts::*tally;
};
inline constexpr std::array<FactsTally, 9> factsTallies{{
    {"termless", &EntryFacts::termless},
    {"termInTig", &EntryFacts::termInTig},
    {"fewLangSets", &EntryFacts::fewLangSets},
    {"splitRow", &EntryFacts::splitRow},
    {"sameLanguage", &EntryFacts::sameLanguage},
    {"manyLangSets", &EntryFacts::manyLangSets},
    {"severalTerms", &EntryFacts::severalTerms},
    {"definitionElsewhere", &EntryFacts::definitionElsewhere},
    {"mixedNotes", &EntryFacts::mixedNotes},
}};

// The two columns' languages and the tallies of each, likewise.
struct FactsColumn {
  std::string_view name;
  ColumnLanguages EntryFacts::*column;
};
inline constexpr std::array<FactsColumn, 2> factsColumns{{
    {"source", &EntryFacts::source},
    {"target", &EntryFacts::target},
}};
struct ColumnTally {
  std::string_view name;
  EntryTally ColumnLanguages::*tally;
};
inline constexpr std::array<ColumnTally, 2> columnTallies{{
    {"withLanguage", &ColumnLanguages::withLanguage},
    {"firstOther", &ColumnLanguages::firstOther},
}};

// What the binding saw of an entry while it read it, beyond its records.
struct EntryMarks {
  // Which of the entry's source and target language sets hold a <tig> that is not read: bit 0
  // the source, bit 1 the target.
  unsigned char tigSets = 0;
  // The source or the target language set holds more than one term.
  bool severalTerms = false;
  // The source language set holds termNotes of more than one type, read into the note column.
  bool mixedNotes = false;
  // Whether the row takes the definition found elsewhere where its own is empty
  // (RowChoice::definitionElsewhere).
  bool takeDefinition = false;
  // Whether a type of the termNotes of the source set is not listed in the facts (the list is
  // full), and those listed (bit i: EntryFacts::noteTypes.met[i]).
  bool moreNoteTypes = false;
  std::uint64_t noteTypes = 0;
  // A descrip of type definition found elsewhere in the entry: outside a descripGrp in the
  // source language set, else at the term entry; null or empty for none.
  const std::string* definition = nullptr;
};

// Counts entry, completed, into facts, with what the binding marked of it; gives the row the
// definition marks found elsewhere where it has none and marks say to take it. True when it is
// the first of a kind: its line is then wanted, and given by setFirstLines.
bool noteEntry(EntryFacts& facts, TermEntry& entry, const EntryMarks& marks);

// Sets line as the line of the first entries of facts whose line is not set yet.
void setFirstLines(EntryFacts& facts, std::uint64_t line);

// Adds to facts those of the entries that follow them in the document, later, whose lines a
// parser counted from 1 at the document's line firstLine.
void addFacts(EntryFacts& facts, const EntryFacts& later, std::uint64_t firstLine);

// Counts one more of language into languages; its index in languages.met, or mostLanguages
// when it is not listed (the list is full). hint: where to look first, set to where it was.
std::size_t noteLanguage(Languages& languages, std::string_view language, std::uint32_t& hint);

// Adds to languages those met later in the document.
void addLanguages(Languages& languages, const Languages& later);

// The index of name in names.met, listed there with a count of 0 when it was not (countNames
// counts it later); mostLanguages when it is not listed and the list is full. hint: where to
// look first, set to where it was.
std::uint32_t listName(Languages& names, std::string_view name, std::uint32_t& hint);

// Counts one more for each name of names.met whose index is a bit of met (bit i: index i), and
// sets names.more when more is (a name was not listed).
void countNames(Languages& names, std::uint64_t met, bool more);

} // namespace tbx2glossary
