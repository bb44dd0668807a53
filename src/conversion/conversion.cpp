/*
 * Runs a conversion from a front end's callbacks to a finished report. The reading pulls bytes and
 * hands over rows or entries through a relay that counts them, while facts about the entries
 * gather beside it. Once the reading returns, the front end finishes with its rows, and the
 * outcome, facts and count become messages and a status. Memory that runs out on the way and
 * reaches this code as an exception becomes a failed report.
 */
#include "conversion/conversion.hpp"

#include "conversion/report.hpp"
#include "reading/outcome/outcome.hpp"
#include "reading/reading.hpp"
#include "termbase/entry_facts.hpp"
#include "words/failures.hpp"
#include "words/page_words.hpp"

#include <new>
#include <string>
#include <vector>

namespace tbx2glossary {

using namespace detail;

namespace {

// The front end's sink as the reading calls it, with the rows it took counted.
struct Relay {
  const FrontEnd* frontEnd = nullptr;
  // A plain integer is enough because the front end's functions run on the thread that called
  // convertTermBase.
  std::uint64_t rows = 0;
};

void relayRows(void* context, RowStore& rows) {
  Relay& relay = *static_cast<Relay*>(context);
  // Counted before the call, which leaves rows empty.
  relay.rows += rows.rows;
  relay.frontEnd->takeRows(relay.frontEnd->context, rows);
}

void relayEntries(void* context, std::vector<TermEntry>& entries) {
  Relay& relay = *static_cast<Relay*>(context);
  // One row counts for each entry, so the total means the same whichever form the front end takes.
  relay.rows += entries.size();
  relay.frontEnd->takeEntries(relay.frontEnd->context, entries);
}

// A column's language, where all its rows have the one of its first.
std::string_view columnLanguage(const ColumnLanguages& column) {
  // No row met, or a later row in another language, gives an empty name. Otherwise the view refers
  // to the name held in column, so column has to outlive it.
  if (column.languages.met.empty() || column.firstOther.count != 0)
    return {};
  return column.languages.met.front().language;
}

// The names of a list, in order.
std::vector<std::string> namesOf(const Languages& names) {
  std::vector<std::string> all;
  all.reserve(names.met.size());
  for (const LanguageCount& name : names.met)
    all.push_back(name.language);
  return all;
}

TermBaseFacts factsShown(const EntryFacts& facts) {
  TermBaseFacts shown;
  shown.termsInTig = facts.termInTig.count != 0;
  shown.languages = namesOf(facts.languages);
  shown.sourceLanguage = columnLanguage(facts.source);
  shown.targetLanguage = columnLanguage(facts.target);
  shown.severalTerms = facts.severalTerms.count != 0;
  shown.definitionElsewhere = facts.definitionElsewhere.count != 0;
  shown.mixedNotes = facts.mixedNotes.count != 0;
  shown.noteTypes = namesOf(facts.noteTypes);
  return shown;
}

// The name the page saves all the rows under, from the term base's name and what the rows
// hold: the languages of the columns where one was chosen, and the page's choices.
std::string pageGlossaryName(std::string_view input, bool partial, const RowChoice& choice,
                             const EntryFacts& facts) {
  GlossaryContent content;
  // One chosen language is enough to fill both: with source "en" chosen and no target, a target
  // column wholly in "de" gives en and de, while a mixed one leaves the target empty. With neither
  // chosen, no language is passed on.
  if (!choice.sourceLanguage.empty() || !choice.targetLanguage.empty()) {
    content.source = choice.sourceLanguage.empty() ? columnLanguage(facts.source)
                                                   : std::string_view(choice.sourceLanguage);
    content.target = choice.targetLanguage.empty() ? columnLanguage(facts.target)
                                                   : std::string_view(choice.targetLanguage);
  }
  content.termsInTig = choice.termsInTig;
  content.term = choice.term;
  content.definitionElsewhere = choice.definitionElsewhere;
  content.noteType = choice.noteType;
  return glossaryFileName(input, partial, content);
}

RunReport convertOrThrow(const Conversion& conversion, const FrontEnd& frontEnd) {
  ReadSettings settings = settingsFor(conversion.size, conversion.processors);
  EntryFacts facts;
  settings.facts = &facts;
  settings.choice = conversion.choice;
  if (frontEnd.progress)
    settings.progress = [&frontEnd](std::uint64_t read) {
      frontEnd.progress(frontEnd.context, read);
    };
  Relay relay{&frontEnd};
  // Exactly one of the two functions is set. takeRows wins when the front end gives both; without
  // it takeEntries must be there, as relayEntries calls it unchecked.
  const EntrySink sink = frontEnd.takeRows ? EntrySink{nullptr, &relay, relayRows}
                                           : EntrySink{relayEntries, &relay, nullptr};
  Martif martif;
  int sourceError = 0;
  const ReadOutcome read =
      readTermBase({frontEnd.pull, frontEnd.context}, martif, sink, settings, sourceError);
  // This has to come before the report: a front end that writes on another thread joins it here,
  // and memory that ran out there is thrown from this call, so no report is made from rows still
  // being written.
  if (frontEnd.endRows)
    frontEnd.endRows(frontEnd.context);

  FileNames names = conversion.names;
  std::string output;
  if (conversion.inPage) {
    output = pageGlossaryName(names.input, !read.ok(), conversion.choice, facts);
    names.output = output;
  }
  // Declared outside the condition because reportRun gets a pointer to it; the pointer is null
  // when no pull failed.
  FileFailure inputFailure;
  if (sourceError != 0)
    inputFailure = frontEnd.describeFailure(frontEnd.context, sourceError);
  RunReport report =
      reportRun(names,
                {&read, &facts, relay.rows, conversion.size,
                 sourceError != 0 ? &inputFailure : nullptr, &conversion.choice, conversion.inPage},
                conversion.system);
  report.rows = relay.rows;
  report.facts = factsShown(facts);
  return report;
}

} // namespace

RunReport convertTermBase(const Conversion& conversion, const FrontEnd& frontEnd) {
  try {
    return convertOrThrow(conversion, frontEnd);
  } catch (const std::bad_alloc&) {
    // Memory ran out past the reading, which tells its own running out.
    RunReport report;
    // The report starts afresh, so its row count is 0 and its facts are empty even if the front
    // end had already taken rows; keepsRows tells it to drop them.
    report.status = RunStatus::Failed;
    report.keepsRows = false;
    report.messages.push_back({MessageKind::Failure, outOfMemoryWhileConverting(conversion.names)});
    return report;
  }
}

RunReport stoppedConversion(std::string_view input, std::string_view reason) {
  RunReport report;
  report.status = RunStatus::Failed;
  report.keepsRows = false;
  report.messages.push_back({MessageKind::Failure, stoppedFailure(input, reason)});
  return report;
}

unsigned readingThreads(std::uint64_t size, unsigned processors) {
  // Takes the count from the same settingsFor call as the conversion itself, so a front end can
  // decide beforehand whether a writer thread is worth starting.
  return settingsFor(size, processors).threads;
}

std::string_view statusName(RunStatus status) {
  switch (status) {
  case RunStatus::Converted:
    return "converted";
  case RunStatus::Partial:
    return "partial";
  default:
    return "failed";
  }
}

std::string_view messageKindName(MessageKind kind) {
  return kind == MessageKind::Failure ? "failure" : "warning";
}

} // namespace tbx2glossary
