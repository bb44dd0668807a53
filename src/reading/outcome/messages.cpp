/*
 * Turns the records of a conversion's outcome into the sentences a person reads: failures to open,
 * read or write, a fault found in the input, and warnings about what the finished rows lack or
 * mix. Everything comes back as strings without a final line break; nothing is printed or stored
 * here, and there is no shared state. Failure messages join a step, a name and the system's
 * reason, then add what became of the output and what to do next. Warnings start from the tallies
 * in EntryFacts and the choices in RowChoice, and glossaryWarnings gathers them in a fixed order.
 * File names and most of the front end's own advice arrive through FileNames, so the same code can
 * serve several front ends.
 */
#include "reading/outcome/messages.hpp"

#include "reading/outcome/outcome.hpp"
#include "reading/outcome/summary.hpp"
#include "termbase/entry_facts.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Makes a string that operator+ accepts, since a string_view cannot be added to a literal or a
// string directly.
std::string named(std::string_view text) { return std::string(text); }

// "open out.txt: Permission denied"
std::string stepOn(std::string_view step, std::string_view name, std::string_view reason) {
  std::string message(step);
  message += ' ';
  message += name;
  message += ": ";
  message += reason;
  return message;
}

} // namespace

// Picks the words by the kind of problem; a kind without a case of its own gets just the step, the
// name and the system's reason. The directory is used only when the file was not found.
std::string inputOpenFailure(const FileNames& names, const FileFailure& failure,
                             std::string_view directory) {
  const std::string input = named(names.input);
  switch (failure.problem) {
  case FileProblem::NotFound: {
    // The name is fixed and the file is looked for in the working directory, which a person
    // typing a file name of their own does not expect.
    std::string message = stepOn("open", input, failure.reason);
    message += " (the term base is read from " + input + " in the working directory";
    // An empty directory is left out together with its space, so the sentence still reads on. With
    // "/data" it becomes "in the working directory /data; a file name given ...", without it "in
    // the working directory; a file name given ...".
    if (!directory.empty()) {
      message += ' ';
      message += directory;
    }
    message += "; a file name given on the command line is not read: copy or rename the term "
               "base to " +
               input + ")";
    return message;
  }
  case FileProblem::Folder:
    // The system's words for it may be those of a refused access (Windows): they are left out.
    return "open " + input +
           ": this is a folder, not a file: rename or move the folder, and put the term base in "
           "its place as a file of that name";
  case FileProblem::AccessDenied:
    return stepOn("open", input, failure.reason) +
           ": this user may not read the file: check its permissions (" + failure.permissions +
           "), or copy the term base to a folder of your own and run there";
  case FileProblem::InUse:
    return stepOn("open", input, failure.reason) +
           ": another program holds the file open: close it there and run again";
  default:
    return stepOn("open", input, failure.reason);
  }
}

// The general message ends by promising that the output is as it was, so it may be used only while
// nothing has touched the output. The out-of-memory message makes no such promise.
std::string inputReadFailure(const FileNames& names, const FileFailure& failure) {
  std::string message = stepOn("read", names.input, failure.reason);
  if (failure.problem == FileProblem::OutOfMemory)
    return message + ": the term base does not fit in memory: close other programs, or convert "
                     "on a machine with more memory";
  return message +
         ": the file could not be read to its end (a failing disk, or a network share "
         "that went away): copy it to a local disk and run again; " +
         named(names.output) + " is left as it was";
}

// Words a failure by the step it happened in: Create and Write have their own branches, and any
// other step is told as a failed close. previousKept is consulted for writing and closing only;
// failures to create say that the previous file is kept whatever its value, except for a folder,
// where no file is in question.
std::string glossaryFailure(const FileNames& names, GlossaryStep step, const FileFailure& failure,
                            bool previousKept) {
  const std::string output = named(names.output);
  // "If any" keeps the words true when there was no earlier output, so callers need not find out
  // whether there was one.
  const std::string kept = "the previous " + output + ", if any, is kept";
  if (step == GlossaryStep::Create) {
    switch (failure.problem) {
    case FileProblem::Folder:
      return "open " + output + ": this is a folder, not a file: rename or move the folder " +
             output + ", then run again";
    case FileProblem::AccessDenied:
      return stepOn("open", output, failure.reason) + ": " + kept + "; check that " + output +
             " is not read-only and that you may write in its folder (" + failure.permissions +
             "), or run in a folder of your own";
    case FileProblem::InUse:
      return stepOn("open", output, failure.reason) + ": " + kept +
             "; another program holds it open (a spreadsheet?): close it there and run again";
    case FileProblem::DiskFull:
      return stepOn("open", output, failure.reason) + ": " + kept +
             "; the disk is full: free some space and run again";
    default:
      return stepOn("open", output, failure.reason) + ": " + kept;
    }
  }
  if (step == GlossaryStep::Write) {
    // When the earlier output was not kept, the file on disk is the partly written one, so the
    // message must say that it is incomplete. The advice added after it depends only on the kind
    // of problem.
    const std::string message =
        stepOn("write", output, failure.reason) + ": " +
        (previousKept ? kept : output + " holds only the rows written before this failure");
    if (failure.problem == FileProblem::DiskFull)
      return message + "; the disk is full: free some space and run again";
    if (failure.problem == FileProblem::OutOfMemory)
      return message + "; close other programs and run again";
    return message + "; run again";
  }
  // A failed close may mean that buffered rows never reached the disk, so without a kept previous
  // file the last rows are in doubt even though every write seemed to succeed.
  return stepOn("close", output, failure.reason) + ": " +
         (previousKept ? kept : output + " may lack its last rows") +
         "; check that the disk has room and run again";
}

// Each row takes one line, and each line break inside a field adds another: 10 rows with 3 such
// breaks give 13 lines. The facts must cover exactly the rows counted, or the line count will not
// match the file.
RowsKept rowsKept(std::uint64_t rows, const EntryFacts& facts) {
  return {rows, rows + facts.lineBreaks};
}

// Zero rows get a sentence of their own that calls the file empty. Otherwise the line count is
// added only when it differs from the row count: {10, 10} tells of rows alone, {10, 13} also tells
// of 13 lines and why.
std::string rowsBeforeFailure(const FileNames& names, RowsKept kept) {
  const std::string output = named(names.output);
  if (kept.rows == 0)
    return output + " is now empty: no term entry ends before this point";
  std::string words = output + " now holds only the " + rowsInWords(kept.rows) + " of the term " +
                      (kept.rows == 1 ? "entry" : "entries") + " before this point";
  // A line count of the file would say otherwise: say why.
  if (kept.lines != kept.rows)
    words += " (" + countInWords(kept.lines) +
             " lines: line breaks inside fields spread rows over several lines)";
  return words;
}

// Returns an empty string for a cause without advice, and readFailure relies on that to leave out
// the separator as well. LegacyEncoding asks for conversion from a fixed, guessed encoding, while
// Encoding passes on the one the reading recorded.
std::string causeAndNextStep(const FileNames& names, const ReadOutcome& read,
                             ConversionAdvice advice) {
  switch (read.cause) {
  case LikelyCause::BrokenMarkup:
    return "mend the term base there, or export it again";
  case LikelyCause::LegacyEncoding:
    return "the file was probably saved in a legacy encoding such as Windows-1252: " +
           conversionWords(advice, "WINDOWS-1252", names.input);
  case LikelyCause::Encoding:
    return conversionWords(advice, read.encoding, names.input);
  case LikelyCause::CutShort:
    return "the file may be incomplete (a download or a copy cut short): get it again";
  case LikelyCause::Empty:
    // A rewrite is named as a possible cause only for front ends that advise rewrites. The
    // original's name comes from rewriteNames, which conversionWords uses too, so both messages
    // point to the same file.
    if (!names.advisesRewrites)
      return "expected a term base with root element <martif>; a copy or a download that did "
             "not finish leaves a file empty: take the term base again from where it came";
    return "expected a term base with root element <martif>; a copy or a download that did not "
           "finish, or a rewrite whose output went into the file it read, leaves a file "
           "empty: take the term base again from where it came (a rewrite as this program and "
           "its README advise keeps the original as " +
           rewriteNames(names.input).original + ")";
  default:
    return {};
  }
}

// Builds "name:line:column: message", then adds up to two parts, each after "; ": the rows the
// output now holds, and the next step. The order goes from what was found to what to do about it.
std::string readFailure(const FileNames& names, const ReadOutcome& read, RowsKept kept,
                        ConversionAdvice advice) {
  std::string message = named(names.input) + ":" + std::to_string(read.line) + ":" +
                        std::to_string(read.column) + ": " + read.message;
  // Before the root has been read there are no entries to speak of, so the message then says
  // nothing about the output.
  if (read.rootRead)
    message += "; " + rowsBeforeFailure(names, kept);
  // The advice is computed once and tested for emptiness, so a cause without advice leaves no
  // dangling "; ".
  if (const std::string next = causeAndNextStep(names, read, advice); !next.empty())
    message += "; " + next;
  return message;
}

// Takes the size in bytes and shows it rounded: 2500000 gives "a term base of 2.5 MB".
std::string outOfMemoryWhileReading(std::uint64_t inputSize) {
  return "out of memory while reading a term base of " + sizeInWords(inputSize) +
         ": close other programs, or convert on a machine with more memory";
}

std::string outOfMemoryWhileConverting(const FileNames& names) {
  return "out of memory while converting " + named(names.input) +
         ": close other programs, or convert on a machine with more memory";
}

std::string standardOutputFailure(std::string_view reason) {
  return stepOn("write", "standard output", reason);
}

std::string argumentsNotice(const FileNames& names) {
  return "command-line arguments are not read: the program converts " + named(names.input) +
         " in the working directory to " + named(names.output) + ", as it does without them";
}

namespace {

// A warning about the entries of tally: "the term entry at line 7" then one, or "3 of the 10
// term entries, the first at line 7," then many.
std::string entryWarning(std::string_view input, const EntryTally& tally, std::uint64_t entries,
                         const std::string& one, const std::string& many) {
  std::string warning(input);
  // Callers skip tallies of zero, which would otherwise come out as "0 of the ...". Both phrases
  // must start with their verb and no space, because the text before them already ends in one, and
  // the verb must agree: "has" in one, "have" in many.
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
  // This local hides the helper function of the same name within the function. It is the number of
  // languages spelled out, at most languagesNamed.
  const std::size_t named = std::min(names.size(), languagesNamed);
  for (std::size_t i = 0; i < named; ++i) {
    // " and " goes before the last name only if nothing follows it. Three names give "en, da and
    // fr"; with nine names the fifth still gets a comma, because " and 4 more" closes the list.
    if (i != 0)
      list += i + 1 == named && names.size() == named && !more ? " and " : ", ";
    list += names[i];
  }
  // The remainder is counted from the names given. If the list itself was cut off, that number is
  // only a lower bound: 20 names with more set end in "and more than 15 more".
  if (names.size() > named || more)
    list += " and " + std::string(more ? "more than " : "") + std::to_string(names.size() - named) +
            " more";
  return list;
}

// Drops the counts and keeps the order of met, so languages are listed as they were first met.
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
  // Past the limit the counts are not complete, so the languages are listed in the order met,
  // without counts and without sorting.
  if (languages.more)
    return "more than " + std::to_string(mostLanguages) + " languages, among them " +
           languageList(namesOf(languages.met), true);
  std::vector<LanguageCount> byCount = languages.met;
  // The sort must be stable: languages with equal counts then keep the order in which they were
  // met, and the same input gives the same message. It works on a copy, as the first element of
  // met still has a meaning for the caller.
  std::stable_sort(
      byCount.begin(), byCount.end(),
      [](const LanguageCount& a, const LanguageCount& b) { return a.count > b.count; });
  std::vector<std::string> names;
  // names is still empty only for the first language, so the unit is written once: "en in 120 term
  // entries, de in 4 and fr in 1". The singular follows the first count, which is the largest
  // after sorting.
  for (const LanguageCount& l : byCount)
    names.push_back(l.language + " in " + countInWords(l.count) +
                    (names.empty() ? l.count == 1 ? " term entry" : " term entries" : ""));
  return std::to_string(languages.met.size()) + " languages, " + languageList(names, false);
}

// The language most of a column's entries have; the first met when the counts are not kept.
std::string_view mainLanguage(const Languages& languages) {
  // The strict comparison lets the earliest language win a tie. The result is a view into
  // languages and is valid only as long as that object; it is empty when no language was met.
  const LanguageCount* main = nullptr;
  for (const LanguageCount& l : languages.met)
    if (!main || l.count > main->count)
      main = &l;
  return main ? std::string_view(main->language) : std::string_view();
}

// Where a column's terms come from: "each term entry's first language set", or "the first
// language set of xml:lang \"en\" in each term entry".
std::string columnSource(const std::string& chosen, std::string_view position) {
  // A chosen language takes precedence, and position is then ignored.
  if (!chosen.empty())
    return "the first language set of xml:lang \"" + chosen + "\" in each term entry";
  return "each term entry's " + std::string(position) + " language set";
}

// The warning about a column whose entries are in more than one language, or none.
void warnOfMixedColumn(std::vector<std::string>& warnings, const FileNames& names,
                       const EntryFacts& facts, const ColumnLanguages& column,
                       std::string_view which, const std::string& from) {
  // Besides skipping columns in a single language, this return protects the front() below, which
  // needs at least one language to have been met.
  if (column.firstOther.count == 0)
    return;
  const Languages& languages = column.languages;
  // The first language met is the yardstick here, not the most frequent one: the warning counts
  // the entries that differ from it.
  const std::string first(languages.met.front().language);
  const std::string terms = std::string(which) + " term";
  const std::string inColumn = "the " + terms + "s of " + std::string(names.output) + " (from " +
                               from + ") are in " + columnList(languages);
  if (languages.more) {
    // How many entries are in the first language is not known past mostLanguages.
    warnings.push_back(std::string(names.input) + ": " + inColumn +
                       "; the first term entry with a " + terms + " in a language other than " +
                       first + " is at line " + std::to_string(column.firstOther.firstLine));
    return;
  }
  // The number of others is what remains of the entries with a language once those in the first
  // are taken away. With en in 120, de in 4 and fr in 1, withLanguage is 125 and the warning
  // speaks of 5 entries. Only the line is taken from firstOther.
  const EntryTally others{column.withLanguage.count - languages.met.front().count,
                          column.firstOther.firstLine};
  const std::string rest =
      " in a language other than " + first + ", that of the first " + terms + ": " + inColumn;
  warnings.push_back(entryWarning(names.input, others, facts.entries, "has its " + terms + rest,
                                  "have their " + terms + "s" + rest));
}

// "en (the first language set of each term entry)", or "en (as chosen)": the language of a
// column and where it comes from; "no language" for a column without.
std::string columnLanguage(const ColumnLanguages& column, const std::string& chosen,
                           std::string_view position) {
  // An empty main language means that no xml:lang was met in the column, which is worded as
  // "language sets without xml:lang". A chosen language only changes the part in parentheses to
  // "(as chosen)"; the name shown is still the one found in the entries.
  const std::string_view main = mainLanguage(column.languages);
  std::string words =
      main.empty() ? std::string("language sets without xml:lang") : std::string(main);
  if (!chosen.empty())
    return words + " (as chosen)";
  return words + " (" + std::string(position) + ")";
}

// What a row holds of a language set of several terms, as chosen.
std::string termTaken(TermChoice choice, bool many) {
  // The result is set into a sentence that continues with " and leaves the others out". The
  // phrases for First and Preferred therefore end in a comma that closes "as chosen", and the one
  // for Last has none.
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
void warnOfLeftOut(std::vector<std::string>& warnings, const EntryFacts& facts,
                   const FileNames& names, const RowChoice& choice) {
  const std::string output = named(names.output);
  // Last counts as the choice that was not made by the user: only then is the advice about terms
  // added and the note described without "as chosen".
  const bool asRead = choice.term == TermChoice::Last;
  if (facts.severalTerms.count != 0) {
    const std::string advice = asRead ? "; " + std::string(names.termAdvice) : std::string();
    warnings.push_back(entryWarning(
        names.input, facts.severalTerms, facts.entries,
        "has more than one term in its source or target language set (synonyms, abbreviations, "
        "deprecated terms), so its row of " +
            output + " " + termTaken(choice.term, false) + " and leaves the others out" + advice,
        "have more than one term in their source or target language sets (synonyms, "
        "abbreviations, deprecated terms), so their rows of " +
            output + " " + termTaken(choice.term, true) + " and leave the others out" + advice));
  }
  if (facts.definitionElsewhere.count != 0) {
    // Shared by both wordings, so it stops right after "definition": the singular continues with "
    // of its row", the plural with "s of their rows".
    const std::string where = " a descrip of type definition elsewhere (at the term entry, or in "
                              "the language set outside a descripGrp), so the definition";
    const std::string advice = "; " + std::string(names.definitionAdvice);
    warnings.push_back(entryWarning(
        names.input, facts.definitionElsewhere, facts.entries,
        "has no definition at langSet/descripGrp/descrip of its source language set, where the "
        "rows' definitions are read, but holds" +
            where + " of its row of " + output + " is empty" + advice,
        "have no definition at langSet/descripGrp/descrip of their source language sets, where "
        "the rows' definitions are read, but hold" +
            where + "s of their rows of " + output + " are empty" + advice));
  }
  if (facts.mixedNotes.count != 0) {
    // Note types are collected in the same structure as languages, so the same limit,
    // mostLanguages, applies to their number and the same list function words them.
    const Languages& types = facts.noteTypes;
    const std::string count = types.more ? "more than " + std::to_string(mostLanguages)
                                         : std::to_string(types.met.size());
    // Which note a row holds follows from which term it holds. Both phrases end in a comma because
    // rest continues with "of whatever type".
    const std::string last =
        asRead ? "the last of them," : "the last of the term taken, as chosen,";
    const std::string rest = " of whatever type: the termNotes of the source language sets are "
                             "of " +
                             count + " types (" + languageList(namesOf(types.met), types.more) +
                             "); " + std::string(names.noteAdvice);
    warnings.push_back(entryWarning(
        names.input, facts.mixedNotes, facts.entries,
        "holds termNotes of more than one type in its source language set, so the note of its "
        "row of " +
            output + " is " + last + rest,
        "hold termNotes of more than one type in their source language sets, so the notes of "
        "their rows of " +
            output + " are " + last + rest));
  }
}

} // namespace

// Returns an empty vector when there is nothing to tell. The checks are independent, so one entry
// can count in several warnings, except for two pairs that exclude each other: no terms at all or
// terms in <tig>, and the two meanings of too few language sets.
std::vector<std::string> glossaryWarnings(const EntryFacts& facts, const FileNames& names,
                                          const RowChoice& choice) {
  const std::string output = named(names.output);
  // How the front end has terms kept in <tig> read as they are.
  const std::string tigRewrite = "; " + std::string(names.tigAdvice);
  std::vector<std::string> warnings;
  if (facts.splitRow.count != 0)
    warnings.push_back(
        entryWarning(names.input, facts.splitRow, facts.entries,
                     "has a line break or a tab inside a field of its row, so in " + output +
                         " that row spans several lines or has more than four fields",
                     "have a line break or a tab inside a field of their rows, so in " + output +
                         " those rows span several lines or have more than four fields"));
  // Without the test for zero, a term base without entries would satisfy 0 == 0 and be reported as
  // having no terms. When every entry lacks a term, this one message stands in for the narrower
  // one about <tig> below.
  if (facts.entries != 0 && facts.termless.count == facts.entries) {
    std::string warning(names.input);
    warning += facts.entries == 1
                   ? ": the one term entry has no term"
                   : ": none of the " + countInWords(facts.entries) + " term entries has a term";
    // If terms in <tig> are read already, both places were searched, and advice to have <tig> read
    // would be of no use, so it is left out.
    if (choice.termsInTig)
      warning += " at langSet/ntig/termGrp/term or langSet/tig/term, so no row of " + output +
                 " has a source or target term";
    else
      warning += " at langSet/ntig/termGrp/term; terms in <tig> are not read, so no row of " +
                 output + " has a source or target term" + tigRewrite;
    warnings.push_back(std::move(warning));
  } else if (facts.termInTig.count != 0) {
    warnings.push_back(entryWarning(
        names.input, facts.termInTig, facts.entries,
        "holds its source or target term in <tig> rather than at langSet/ntig/termGrp/term; terms "
        "in <tig> are not read, so its row of " +
            output + " lacks that term" + tigRewrite,
        "hold their source or target terms in <tig> rather than at langSet/ntig/termGrp/term; "
        "terms in <tig> are not read, so their rows of " +
            output + " lack those terms" + tigRewrite));
  }
  // One chosen language is enough to change what fewLangSets is taken to mean: without a choice,
  // fewer than two language sets; with one, no language set of a chosen language.
  const bool chosen = !choice.sourceLanguage.empty() || !choice.targetLanguage.empty();
  if (facts.fewLangSets.count != 0 && !chosen)
    warnings.push_back(entryWarning(
        names.input, facts.fewLangSets, facts.entries,
        "has fewer than two language sets, so its row of " + output + " has no target term",
        "have fewer than two language sets, so their rows of " + output + " have no target term"));
  else if (facts.fewLangSets.count != 0)
    warnings.push_back(entryWarning(
        names.input, facts.fewLangSets, facts.entries,
        "has no language set of the source or the target language chosen, so its row of " + output +
            " lacks that language's term",
        "have no language set of the source or the target language chosen, so their rows of " +
            output + " lack that language's terms"));
  if (facts.sameLanguage.count != 0)
    warnings.push_back(entryWarning(
        names.input, facts.sameLanguage, facts.entries,
        "has its source and target terms in language sets of the same language, so the target "
        "term of its row of " +
            output + " is a synonym in that language, not a translation",
        "have their source and target terms in language sets of the same language, so the "
        "target terms of their rows of " +
            output + " are synonyms in that language, not translations"));
  // Each column is judged on its own. With "en" chosen as source and no target, the first is told
  // by its xml:lang and the second by position, as "each term entry's second language set".
  warnOfMixedColumn(warnings, names, facts, facts.source, "source",
                    columnSource(choice.sourceLanguage, "first"));
  warnOfMixedColumn(warnings, names, facts, facts.target, "target",
                    columnSource(choice.targetLanguage, "second"));
  // Without a single xml:lang in the term base the message would list no languages, so the warning
  // is skipped.
  if (facts.manyLangSets.count != 0 && !facts.languages.met.empty()) {
    const Languages& all = facts.languages;
    const std::string count =
        all.more ? "more than " + std::to_string(mostLanguages) : std::to_string(all.met.size());
    // The text starts with a space because only "has" or "have" is put before it. Three languages
    // en, da and fr give "3 languages (en, da and fr)"; the singular needs exactly one language
    // and a complete list.
    const std::string rest =
        " more than two language sets, but a row holds two: the term base holds " + count +
        (all.met.size() == 1 && !all.more ? " language" : " languages") + " (" +
        languageList(namesOf(all.met), all.more) + "), and the rows of " + output + " hold " +
        columnLanguage(facts.source, choice.sourceLanguage,
                       "each term entry's first language set") +
        " and " + columnLanguage(facts.target, choice.targetLanguage, "the second");
    warnings.push_back(
        entryWarning(names.input, facts.manyLangSets, facts.entries, "has" + rest, "have" + rest));
  }
  warnOfLeftOut(warnings, facts, names, choice);
  return warnings;
}

// Without an advice function the words are general and use neither encoding nor file. With one, it
// also gets the name to write the converted file to and the name under which to keep the original.
std::string conversionWords(ConversionAdvice advice, std::string_view encoding,
                            std::string_view file) {
  if (advice) {
    const RewriteNames rewrite = rewriteNames(file);
    return advice(encoding, file, rewrite.written, rewrite.original);
  }
  return "open it in a text editor, save it with the encoding UTF-8 and change its declaration, "
         "if any, to encoding=\"UTF-8\"";
}

RewriteNames rewriteNames(std::string_view file) {
  // "terms.tbx" gives "terms.new.tbx" and "terms.old.tbx", which keep the extension that
  // opens the file; a name without ".tbx" gets ".new" and ".old".
  std::string_view stem = file;
  std::string_view extension;
  // The length must exceed 4 so that a stem remains: a file called just ".tbx" gives ".tbx.new".
  // The comparison is case-sensitive, so "A.TBX" gives "A.TBX.new".
  if (file.size() > 4 && file.substr(file.size() - 4) == ".tbx") {
    stem.remove_suffix(4);
    extension = ".tbx";
  }
  return {std::string(stem) + ".new" + std::string(extension),
          std::string(stem) + ".old" + std::string(extension)};
}

// Units are powers of 1000, not 1024: 999 stays "999 bytes" and 1000 becomes "1.0 KB".
std::string sizeInWords(std::uint64_t size) {
  if (size < 1000)
    return std::to_string(size) + " bytes";
  const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(size) / 1000;
  size_t unit = 0;
  // The limit is 999.5 rather than 1000 because rounding to whole numbers would show "1000 KB":
  // 999600 bytes go one unit further and give "1.0 MB". The second condition stops at the last
  // unit, so the largest sizes stay in PB with more digits.
  for (; value >= 999.5 && unit + 1 < std::size(units); ++unit)
    value /= 1000;
  char text[32];
  // One decimal is shown only while it still gives a single digit before the point. 9960 bytes are
  // 9.96 KB, which one decimal would turn into "10.0", so they are shown as "10 KB". Even the
  // largest 64-bit size, "18447 PB", fits the buffer easily.
  std::snprintf(text, sizeof text, value < 9.95 ? "%.1f %s" : "%.0f %s", value, units[unit]);
  return text;
}
