// The page's side of the core. Two kinds of callers:
// - the converting worker (converter.js): webConvert reads the chosen file, which the core
//   pulls slice by slice through webPull, and hands back out.txt's bytes block by block with
//   where each row ends, the facts the page's choices depend on, the messages and the progress
//   through the page's functions (library.js). The worker runs one conversion and ends, so its
//   memory goes back at once;
// - the page itself (page.js), which keeps an instance of the core for its words: each
//   webSay... function gives one text through webText.

#include "platform/platform.hpp"
#include "tbx2glossary.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The page's functions (library.js).
extern "C" {
// Fills into with the next bytes of the file, at most capacity: their count, 0 at the end of
// the file, or pullFailed when the browser could not read it.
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
// where all its rows have the same (else empty); what the rows leave out, bit by bit (1: a
// language set of several terms, 2: a definition elsewhere in the entry, 4: termNotes of
// several types); the types of the source sets' termNotes, each ended by a NUL, in order of
// first appearance.
void webFacts(int termsInTig, const char* languages, size_t size, const char* sourceColumn,
              size_t sourceSize, const char* targetColumn, size_t targetSize, int leftOut,
              const char* noteTypes, size_t noteTypesSize);
// A message: its kind's name ("warning", "failure") and one line, in the console program's
// words.
void webMessage(const char* kind, size_t kindSize, const char* text, size_t size);
// How the conversion ended: the status's name ("converted", "partial", "failed"), whether the
// page keeps the rows (out.txt to save) and the rows out.txt holds.
void webDone(const char* status, size_t size, int keepsRows, double rows);
// One text, for the webSay... function that was called.
void webText(const char* text, size_t size);
}

namespace {

constexpr size_t pullFailed = ~size_t{0};

// The status a front end names name ("converted", "partial", "failed"): failed for any other.
RunStatus statusNamed(std::string_view name) {
  for (const RunStatus status : {RunStatus::Converted, RunStatus::Partial})
    if (name == statusName(status))
      return status;
  return RunStatus::Failed;
}

void say(std::string_view text) { webText(text.data(), text.size()); }

// The term a row takes, as the page numbers it: 1 the first, 2 the preferred, else the last.
TermChoice termChoiceNumbered(int term) {
  return term == 1 ? TermChoice::First : term == 2 ? TermChoice::Preferred : TermChoice::Last;
}

void tell(MessageKind kind, const std::string& text) {
  const std::string_view name = messageKindName(kind);
  webMessage(name.data(), name.size(), text.data(), text.size());
}

// What the page keeps of the reading: the rows of out.txt not yet given to the page, as the
// console program keeps them, where the rows not yet told of end, and the progress told.
struct Kept {
  RowStore rows;
  std::vector<double> ends;
  std::uint64_t told = 0;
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

// The browser's failure to read the file, in its words.
FileFailure pullReason(void*, int) {
  FileFailure failure;
  failure.reason.resize(512);
  failure.reason.resize(webPullReason(failure.reason.data(), failure.reason.size()));
  return failure;
}

void tellProgress(void* context, std::uint64_t read) {
  Kept& kept = *static_cast<Kept*>(context);
  if (read >= kept.told + (std::uint64_t{1} << 20)) {
    kept.told = read;
    webProgress(static_cast<double>(read));
  }
}

void giveRowBlock(std::string_view bytes) { webRows(bytes.data(), bytes.size()); }

void giveRowEnds(Kept& kept) {
  if (kept.ends.empty())
    return;
  webRowEnds(kept.ends.data(), kept.ends.size());
  kept.ends.clear();
}

// The entries come in document order and stay: each block of rows that has filled goes to the
// page at once, with where the rows so far end, so that the page gathers out.txt while the
// rest is read, and the worker's memory holds one block of rows at a time.
void giveFilledBlocks(Kept& kept) {
  RowStore& rows = kept.rows;
  if (rows.blocks.size() < 2)
    return;
  const auto last = rows.blocks.end() - 1;
  for (auto block = rows.blocks.begin(); block != last; ++block)
    giveRowBlock({block->bytes.get(), block->used});
  rows.blocks.erase(rows.blocks.begin(), last);
  giveRowEnds(kept);
}

void keepRows(void* context, std::vector<TermEntry>& entries) {
  Kept& kept = *static_cast<Kept*>(context);
  for (const TermEntry& entry : entries) {
    addRow(kept.rows, entry);
    kept.ends.push_back(static_cast<double>(kept.rows.bytes));
  }
  giveFilledBlocks(kept);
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
  const int leftOut = (facts.severalTerms ? 1 : 0) | (facts.definitionElsewhere ? 2 : 0) |
                      (facts.mixedNotes ? 4 : 0);
  webFacts(facts.termsInTig ? 1 : 0, languages.data(), languages.size(),
           facts.sourceLanguage.data(), facts.sourceLanguage.size(), facts.targetLanguage.data(),
           facts.targetLanguage.size(), leftOut, noteTypes.data(), noteTypes.size());
}

// The rest of the rows to the page: the last block of out.txt and where its rows end.
void giveRows(Kept& kept) {
  eachRowBlock(kept.rows, [](std::string_view bytes) {
    giveRowBlock(bytes);
    return true;
  });
  giveRowEnds(kept);
}

void done(const RunReport& report) {
  const std::string_view name = statusName(report.status);
  webDone(name.data(), name.size(), report.keepsRows ? 1 : 0,
          static_cast<double>(report.keepsRows ? report.rows : 0));
}

} // namespace

// Converts the file of size bytes named name (UTF-8, NUL-ended) that the page pulls, with the
// page's choices (empty languages: by position; term: 0 the last, 1 the first, 2 the
// preferred; an empty noteType: any), by the same streaming reading as the console program's:
// gives the page its rows, facts and messages, and ends with webDone.
extern "C" void webConvert(double size, const char* name, int termsInTig,
                           const char* sourceLanguage, const char* targetLanguage, int term,
                           int definitionElsewhere, const char* noteType) {
  Conversion conversion;
  conversion.names.input = name;
  conversion.names.tigAdvice = pageTigAdvice;
  conversion.names.advisesRewrites = false;
  conversion.names.termAdvice = pageTermAdvice;
  conversion.names.definitionAdvice = pageDefinitionAdvice;
  conversion.names.noteAdvice = pageNoteAdvice;
  conversion.size = static_cast<std::uint64_t>(size);
  // A page has one thread: the pieces are read one after the other on this one.
  conversion.processors = 1;
  conversion.advice = conversionAdvice;
  conversion.inPage = true;
  RowChoice& choice = conversion.choice;
  choice.termsInTig = termsInTig != 0;
  choice.sourceLanguage = sourceLanguage;
  choice.targetLanguage = targetLanguage;
  choice.term = termChoiceNumbered(term);
  choice.definitionElsewhere = definitionElsewhere != 0;
  choice.noteType = noteType;
  // The rows go with the worker's memory.
  Kept* const kept = new Kept;
  FrontEnd frontEnd;
  frontEnd.context = kept;
  frontEnd.pull = pullSlice;
  frontEnd.takeEntries = keepRows;
  frontEnd.progress = tellProgress;
  frontEnd.describeFailure = pullReason;
  const RunReport report = convertTermBase(conversion, frontEnd);
  if (report.keepsRows) {
    giveRows(*kept);
    giveFacts(report.facts);
  }
  for (const RunMessage& message : report.messages)
    tell(message.kind, message.text);
  done(report);
}

// The page's words: each says one text through webText. Counts come as doubles, which hold
// any count of rows or bytes a browser meets exactly.
namespace {

std::uint64_t whole(double n) { return n > 0 ? static_cast<std::uint64_t>(n) : 0; }

} // namespace

extern "C" {

void webSayCount(double n) { say(countInWords(whole(n))); }

void webSaySize(double bytes) { say(sizeInWords(whole(bytes))); }

void webSayProgress(double done, double size) { say(progressInWords(whole(done), whole(size))); }

void webSayReading(const char* input) { say(readingLabel(input)); }

// The languages of the columns where one was chosen (else empty), the terms in <tig> read, the
// term taken (webConvert's numbers), the definitions from elsewhere, the note's type (else
// empty), the rows saved of all, and whether they are sorted.
void webSayFileName(const char* input, const char* status, const char* source, const char* target,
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
  say(glossaryFileName(input, statusNamed(status) == RunStatus::Partial, content));
}

void webSaySaveLabel(const char* fileName) { say(saveLabel(fileName)); }

void webSaySaveNote(const char* status, double rows, double bytes) {
  say(saveNote(statusNamed(status) == RunStatus::Partial, whole(rows), whole(bytes)));
}

void webSaySummary(const char* status, const char* input, double rows, double warnings) {
  switch (statusNamed(status)) {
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

void webSayStopped(const char* input, const char* reason) { say(stoppedFailure(input, reason)); }

// The status of a conversion that stopped short of its end, and the kind of its message.
void webSayFailedStatus() { say(statusName(RunStatus::Failed)); }
void webSayFailureKind() { say(messageKindName(MessageKind::Failure)); }
}
