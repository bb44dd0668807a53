// The page's side of the core. Two kinds of callers:
// - the converting worker (converter.js): webConvert reads the chosen file, which the core
//   pulls slice by slice through webPull, and hands back out.txt's bytes block by block with
//   where each row ends, the facts the page's choices depend on, the messages and the progress
//   through the page's functions (library.js). The worker runs one conversion and ends, so its
//   memory goes back at once; before the file comes, webWarmUp converts a made-up term base;
// - the page itself (page.js), which keeps an instance of the core for its words: each
//   webSay... function gives one text through webText, and webStopped tells a conversion that
//   stopped as webConvert tells one that ended.
// Statuses and message kinds cross as the core's numbers (RunStatus, MessageKind), named by
// the table webSayNames gives.

#include "platform/platform.hpp"
#include "tbx2glossary.hpp"
#include "web/sample_term_base.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::platform;
using namespace tbx2glossary::web;

// The page's functions (library.js).
extern "C" {
// Fills into with the next bytes of the file, at most capacity: their count, 0 at the end of
// the file, or webPullFailed() when the browser could not read it.
size_t webPull(char* into, size_t capacity);
// Why the last pull failed, in the browser's words: their size, at most capacity, in into.
size_t webPullReason(char* into, size_t capacity);
// How far the reading has come: done bytes of the file.
void webProgress(double done);
// The next bytes of out.txt, given as the reading goes; the page keeps them only when the
// conversion ends as converted or partial.
void webRows(const char* bytes, size_t size);
// Where the rows given so far end in out.txt: count byte offsets, each just past a row's LF.
void webRowEnds(const double* ends, size_t count);
// What the facts of the reading show that the page's choices and headings depend on: whether
// entries lack a term that a <tig> holds; the languages of the language sets, each ended by a
// NUL, in order of first appearance; the language of the source and of the target column
// where all its rows have the same (else empty); whether the rows leave out terms of a
// language set of several, a definition elsewhere in the entry, termNotes of other types (1:
// they do); the types of the source sets' termNotes, each ended by a NUL, in order of first
// appearance.
void webFacts(int termsInTig, const char* languages, size_t size, const char* sourceColumn,
              size_t sourceSize, const char* targetColumn, size_t targetSize, int severalTerms,
              int definitionElsewhere, int mixedNotes, const char* noteTypes, size_t noteTypesSize);
// A message: its kind (MessageKind's number), its topic (WarningTopic's number) and one line,
// in the console program's words.
void webMessage(int kind, int topic, const char* text, size_t size);
// How the conversion ended: its status (RunStatus's number), whether the page keeps the rows
// (out.txt to save) and the rows out.txt holds.
void webDone(int status, int keepsRows, double rows);
// One text, for the webSay... function that was called.
void webText(const char* text, size_t size);
}

namespace {

// What webPull returns when the browser could not read the file.
constexpr size_t pullFailed = ~size_t{0};

void say(std::string_view text) { webText(text.data(), text.size()); }

// The terms a row may take, at the number the page gives each, with the value of the page's
// control that chooses it.
constexpr std::pair<TermChoice, std::string_view> termChoices[] = {
    {TermChoice::Last, "last"}, {TermChoice::First, "first"}, {TermChoice::Preferred, "preferred"}};

// The term a row takes, as the page numbers it (an index of termChoices; else the last).
TermChoice termChoiceNumbered(int term) {
  return term > 0 && term < static_cast<int>(std::size(termChoices))
             ? termChoices[static_cast<std::size_t>(term)].first
             : TermChoice::Last;
}

RunStatus statusNumbered(int status) {
  return status == static_cast<int>(RunStatus::Converted) ? RunStatus::Converted
         : status == static_cast<int>(RunStatus::Partial) ? RunStatus::Partial
                                                          : RunStatus::Failed;
}

// The page's side of a conversion: the rows of out.txt not yet given to the page, as the
// console program keeps them, where the rows not yet told of end, the progress told, and, for
// the warm-up, the made-up term base read from memory.
struct PageConversion {
  RowStore rows;
  std::vector<double> ends;
  std::uint64_t told = 0;
  std::string_view sample;
  size_t sampleRead = 0;
};

Pulled pullSlice(void*, char* buffer, size_t capacity) {
  Pulled pulled;
  const size_t n = webPull(buffer, capacity);
  if (n == pullFailed)
    pulled.error = 1; // webPullReason tells why
  else
    pulled.bytes = n;
  return pulled;
}

Pulled pullSample(void* context, char* buffer, size_t capacity) {
  PageConversion& page = *static_cast<PageConversion*>(context);
  const std::string_view next = page.sample.substr(page.sampleRead, capacity);
  next.copy(buffer, next.size());
  page.sampleRead += next.size();
  return {next.size(), 0};
}

// The browser's failure to read the file, in its words.
FileFailure pullReason(void*, int) {
  FileFailure failure;
  failure.reason.resize(512);
  failure.reason.resize(webPullReason(failure.reason.data(), failure.reason.size()));
  return failure;
}

void tellProgress(void* context, std::uint64_t read) {
  PageConversion& page = *static_cast<PageConversion*>(context);
  if (read >= page.told + (std::uint64_t{1} << 20)) {
    page.told = read;
    webProgress(static_cast<double>(read));
  }
}

void giveRowBlock(std::string_view bytes) { webRows(bytes.data(), bytes.size()); }

void giveRowEnds(PageConversion& page) {
  if (page.ends.empty())
    return;
  webRowEnds(page.ends.data(), page.ends.size());
  page.ends.clear();
}

// The entries come in document order and stay: each block of rows that has filled goes to the
// page at once, with where the rows so far end, so that the page gathers out.txt while the
// rest is read, and the worker's memory holds one block of rows at a time.
void giveFilledBlocks(PageConversion& page) {
  RowStore& rows = page.rows;
  if (rows.blocks.size() < 2)
    return;
  const auto last = rows.blocks.end() - 1;
  for (auto block = rows.blocks.begin(); block != last; ++block)
    giveRowBlock({rowBytes(*block), block->used});
  rows.blocks.erase(rows.blocks.begin(), last);
  giveRowEnds(page);
}

void keepRows(void* context, std::vector<TermEntry>& entries) {
  PageConversion& page = *static_cast<PageConversion*>(context);
  for (const TermEntry& entry : entries) {
    addRow(page.rows, entry);
    page.ends.push_back(static_cast<double>(page.rows.bytes));
  }
  giveFilledBlocks(page);
}

// The facts the page's choices depend on.
void giveFacts(const TermBaseFacts& facts) {
  // Names, each ended by a NUL.
  const auto joined = [](const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& name : names) {
      all += name;
      all += '\0';
    }
    return all;
  };
  const std::string languages = joined(facts.languages);
  const std::string noteTypes = joined(facts.noteTypes);
  webFacts(facts.termsInTig ? 1 : 0, languages.data(), languages.size(),
           facts.sourceLanguage.data(), facts.sourceLanguage.size(), facts.targetLanguage.data(),
           facts.targetLanguage.size(), facts.severalTerms ? 1 : 0,
           facts.definitionElsewhere ? 1 : 0, facts.mixedNotes ? 1 : 0, noteTypes.data(),
           noteTypes.size());
}

// The rest of the rows to the page: the last block of out.txt and where its rows end.
void giveRows(PageConversion& page) {
  eachRowBlock(page.rows, [](std::string_view bytes) {
    giveRowBlock(bytes);
    return true;
  });
  giveRowEnds(page);
}

// How the conversion ended, to the page: the rest of the rows and the facts when it keeps
// them, the messages, and the end.
void giveReport(const RunReport& report, PageConversion& page) {
  if (report.keepsRows) {
    giveRows(page);
    giveFacts(report.facts);
  }
  for (const RunMessage& message : report.messages)
    webMessage(static_cast<int>(message.kind), static_cast<int>(message.topic), message.text.data(),
               message.text.size());
  webDone(static_cast<int>(report.status), report.keepsRows ? 1 : 0,
          static_cast<double>(report.keepsRows ? report.rows : 0));
}

// The page's conversion of input, with the page's words and the page's choices.
Conversion pageConversion(std::string_view input, std::uint64_t size, RowChoice choice) {
  Conversion conversion;
  conversion.names.input = input;
  conversion.names.tigAdvice = pageTigAdvice;
  conversion.names.advisesRewrites = false;
  conversion.names.termAdvice = pageTermAdvice;
  conversion.names.definitionAdvice = pageDefinitionAdvice;
  conversion.names.noteAdvice = pageNoteAdvice;
  conversion.size = size;
  // A page has one thread: the pieces are read one after the other on this one.
  conversion.processors = 1;
  conversion.choice = std::move(choice);
  conversion.system = systemKind();
  conversion.inPage = true;
  return conversion;
}

FrontEnd pageFrontEnd(PageConversion& page) {
  FrontEnd frontEnd;
  frontEnd.context = &page;
  frontEnd.pull = pullSlice;
  frontEnd.takeEntries = keepRows;
  frontEnd.progress = tellProgress;
  frontEnd.describeFailure = pullReason;
  return frontEnd;
}

} // namespace

extern "C" {

// Converts the file of size bytes named name (UTF-8, NUL-ended) that the page pulls, with the
// page's choices (empty languages: by position; term: 0 the last, 1 the first, 2 the
// preferred; an empty noteType: any), by the same streaming reading as the console program's:
// gives the page its rows, facts and messages, and ends with webDone.
void webConvert(double size, const char* name, int termsInTig, const char* sourceLanguage,
                const char* targetLanguage, int term, int definitionElsewhere,
                const char* noteType) {
  RowChoice choice;
  choice.termsInTig = termsInTig != 0;
  choice.sourceLanguage = sourceLanguage;
  choice.targetLanguage = targetLanguage;
  choice.term = termChoiceNumbered(term);
  choice.definitionElsewhere = definitionElsewhere != 0;
  choice.noteType = noteType;
  // The rows go with the worker's memory.
  PageConversion* const page = new PageConversion;
  const RunReport report =
      convertTermBase(pageConversion(name, static_cast<std::uint64_t>(size), std::move(choice)),
                      pageFrontEnd(*page));
  giveReport(report, *page);
}

// Converts a made-up term base of about bytes bytes from memory, as webConvert converts a file
// of a size not known (in pieces of a large file's size), and gives the page what webConvert
// gives: the browser compiles the code that runs most before a file comes.
void webWarmUp(double bytes) {
  const std::string sample = sampleTermBase(static_cast<std::uint64_t>(bytes));
  PageConversion page;
  page.sample = sample;
  FrontEnd frontEnd = pageFrontEnd(page);
  frontEnd.pull = pullSample;
  giveReport(convertTermBase(pageConversion("", 0, {}), frontEnd), page);
}

// What webPull returns when the browser could not read the file.
size_t webPullFailed() { return pullFailed; }

} // extern "C"

// The page's words: each says one text through webText. Counts come as doubles, which hold
// any count of rows or bytes a browser meets exactly; statuses as RunStatus's numbers.
namespace {

std::uint64_t whole(double n) { return n > 0 ? static_cast<std::uint64_t>(n) : 0; }

} // namespace

extern "C" {

// The names of the numbers that cross to the page, as JSON: {"statuses":["converted",
// "partial","failed"],"messageKinds":["warning","failure"],"termChoices":["last","first","preferred"],
// "messageTopics":["none",...]},
// each name at its number.
void webSayNames() {
  std::string json = "{\"statuses\":[";
  for (const RunStatus status : runStatuses)
    json.append(status == runStatuses[0] ? "\"" : ",\"").append(statusName(status)).append("\"");
  json += "],\"messageKinds\":[";
  for (const MessageKind kind : messageKinds)
    json.append(kind == messageKinds[0] ? "\"" : ",\"").append(messageKindName(kind)).append("\"");
  json += "],\"termChoices\":[";
  for (const auto& [choice, name] : termChoices)
    json.append(choice == termChoices[0].first ? "\"" : ",\"").append(name).append("\"");
  json += "],\"messageTopics\":[";
  for (const WarningTopic topic : warningTopics)
    json.append(topic == warningTopics[0] ? "\"" : ",\"")
        .append(warningTopicName(topic))
        .append("\"");
  json += "]}";
  say(json);
}

void webSayProgress(double done, double size) { say(progressInWords(whole(done), whole(size))); }

void webSayReading(const char* input) { say(readingLabel(input)); }

// The languages of the columns where one was chosen (else empty), the terms in <tig> read, the
// term taken (webConvert's numbers), the definitions from elsewhere, the note's type (else
// empty), the rows saved of all, and whether they are sorted.
void webSayFileName(const char* input, int status, const char* source, const char* target,
                    int termsInTig, int term, int definitionElsewhere, const char* noteType,
                    double shown, double all, int sorted) {
  GlossaryContent content;
  content.source = source;
  content.target = target;
  content.termsInTig = termsInTig != 0;
  content.term = termChoiceNumbered(term);
  content.definitionElsewhere = definitionElsewhere != 0;
  content.noteType = noteType;
  content.shown = whole(shown);
  content.all = whole(all);
  content.sorted = sorted != 0;
  say(glossaryFileName(input, statusNumbered(status) == RunStatus::Partial, content));
}

void webSaySaveNote(int status, double rows, double bytes) {
  say(saveNote(statusNumbered(status) == RunStatus::Partial, whole(rows), whole(bytes)));
}

void webSaySummary(int status, const char* input, double rows, double warnings) {
  switch (statusNumbered(status)) {
  case RunStatus::Converted:
    say(convertedSummary(input, whole(rows), whole(warnings)));
    break;
  case RunStatus::Partial:
    say(partialSummary(input, whole(rows)));
    break;
  default:
    say(failedSummary(input));
  }
}

void webSayRowsShown(double shown, double all, const char* search, int counting, int bothTerms) {
  say(rowsShownInWords(whole(shown), whole(all), search, counting != 0, bothTerms != 0));
}

// The conversion of input stopped without ending (the worker failed; reason, the browser's
// words): told as webConvert tells a conversion that failed, a message and the end.
void webStopped(const char* input, const char* reason) {
  PageConversion none;
  giveReport(stoppedConversion(input, reason), none);
}

// The page's hints under a failure's messages and beside its choices.
void webSayRetryAdvice() { say(retryAdvice); }
void webSayChoicesNote() { say(choicesNote); }

} // extern "C"
