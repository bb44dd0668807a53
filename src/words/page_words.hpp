#pragma once

// The page's words around a conversion: the summary of a run, the counts of rows, the name and
// note of the glossary to save, the progress, the failures only a browser meets and the page's
// hints about them.

#include "termbase/row_choice.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tbx2glossary {

// What the progress bar is labelled with while input is read: "Reading terms.tbx".
std::string readingLabel(std::string_view input);

// The name the glossary of input is saved under: "terms glossary.txt" for terms.tbx, and
// "terms glossary (partial).txt" when it holds only the rows before a failure.
std::string glossaryFileName(std::string_view input, bool partial);

// What a glossary the page saves holds beyond the rows the program writes: the languages of
// its columns where one was chosen (source and target, either empty where it is not one
// language), the terms in <tig> read, only shown of all rows (shown == all: every row), the
// rows in another order than the term base's, and the page's other choices of what a row
// holds (RowChoice): which term of a language set, a definition from elsewhere in the entry,
// the termNotes of one type.
struct GlossaryContent {
  std::string_view source;
  std::string_view target;
  bool termsInTig = false;
  std::uint64_t shown = 0;
  std::uint64_t all = 0;
  bool sorted = false;
  TermChoice term = TermChoice::Last;
  bool definitionElsewhere = false;
  std::string_view noteType = {};
};

// The name of such a glossary: "terms glossary (fr-en, terms in tig, preferred terms,
// definitions from elsewhere, partOfSpeech notes, 12 of 137 rows, sorted).txt"; without any of
// these, glossaryFileName's.
std::string glossaryFileName(std::string_view input, bool partial, const GlossaryContent& content);

// The words of the link that saves it: "Save terms glossary.txt".
std::string saveLabel(std::string_view fileName);

// Beside the link: "41,924 rows, 2.3 MB." or, partial, "Partial: the 1,024 rows read before the
// failure, 400 KB."
std::string saveNote(bool partial, std::uint64_t rows, std::uint64_t bytes);

// The line that announces how the conversion of input ended; a colon ends it when messages
// follow.
std::string convertedSummary(std::string_view input, std::uint64_t rows, std::uint64_t warnings);
std::string partialSummary(std::string_view input, std::uint64_t rows);
std::string failedSummary(std::string_view input);

// The caption of the table: "All 41,924 rows"; while a search narrows them, "12 of 41,924 rows
// hold “pointer”", and "so far" while it is still counting. bothTerms: only the rows with a
// source and a target term are shown, "30 of 41,924 rows have a source and a target term"
// ("hold “pointer” and have both terms" with a search).
std::string rowsShownInWords(std::uint64_t shown, std::uint64_t all, std::string_view search,
                             bool counting, bool bothTerms = false);

// The browser could not read input (reason, its words): a failure, as a message says it.
std::string unreadableFailure(std::string_view input, std::string_view reason);

// The conversion stopped without ending (the worker failed; reason, the browser's words).
std::string stoppedFailure(std::string_view input, std::string_view reason);

// Under the messages of a failure: how to convert the rest.
inline constexpr std::string_view retryAdvice =
    "To convert the rest, do what the message says, then choose the term base here again.";

// Beside the page's choices of what the rows hold: how their rows differ from the program's.
inline constexpr std::string_view choicesNote =
    "With these, the rows differ from those of the tbx2glossary program, which always reads the "
    "first two language sets by position and no terms in <tig>, takes the last term and the "
    "last termNote of a language set, and the definition at langSet/descripGrp/descrip alone.";

} // namespace tbx2glossary
