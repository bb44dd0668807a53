#pragma once

// One conversion of a term base, as a front end runs it: the front end gives the bytes, takes
// the rows, shows the progress and describes its own failures (a FrontEnd); the core reads,
// forms the rows, reports and words every message, running out of memory included.

#include "platform/system_kind.hpp"
#include "reading/input/pulled.hpp"
#include "termbase/row_choice.hpp"
#include "termbase/row_store.hpp"
#include "termbase/termbase.hpp"
#include "words/failures.hpp"
#include "words/file_names.hpp"
#include "words/warning_topic.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary {

// What a front end does for a conversion, each with the front end's own context. Every
// function is called on the thread that called convertTermBase.
struct FrontEnd {
  void* context = nullptr;
  // Fills buffer with the next bytes of the term base, at most capacity of them (capacity is
  // never 0): their count (0 only at its end), or the front end's error code of a failure,
  // which ends the reading.
  Pulled (*pull)(void* context, char* buffer, std::size_t capacity) = nullptr;
  // Takes the rows of the entries read, in document order, out of rows (leaving it empty).
  // With takeEntries instead, the front end gets the entries themselves and forms their rows
  // (addRow); the entries are cleared and used again after the call.
  void (*takeRows)(void* context, RowStore& rows) = nullptr;
  void (*takeEntries)(void* context, std::vector<TermEntry>& entries) = nullptr;
  // Called once the reading has ended, before the report: the front end is done with the rows
  // it took (a thread that writes them ends). Memory that ran out there is thrown. May be
  // null.
  void (*endRows)(void* context) = nullptr;
  // The bytes of the term base read so far; a reading that has not told it for long makes no
  // progress. May be null.
  void (*progress)(void* context, std::uint64_t read) = nullptr;
  // What a pull's error code means, as the messages tell it: the system's description and
  // what kind of failure it is.
  FileFailure (*describeFailure)(void* context, int error) = nullptr;
};

// What a front end asks a conversion for.
struct Conversion {
  // The names the messages give the files, and the front end's advice.
  FileNames names;
  // The term base's size in bytes, 0 when it is not known.
  std::uint64_t size = 0;
  // The processors the reading may run on: it takes a thread on each where the term base is
  // large enough to be worth it.
  unsigned processors = 1;
  // Which terms go in the rows.
  RowChoice choice;
  // The system the front end runs on, whose tools the advice names (how to convert the term
  // base to UTF-8, where to see a file's permissions).
  SystemKind system = SystemKind::Posix;
  // The page's conversion: the glossary is named as the page saves it (after the term base and
  // what the rows hold), and a term base the browser could not read is told as the page tells
  // it.
  bool inPage = false;
};

// How a run ended. The console program's exit status is 0 for converted, 1 otherwise.
enum class RunStatus : unsigned char {
  // The whole term base was read: the glossary holds a row for each of its entries.
  Converted,
  // A fault inside the document: the glossary holds the rows of the entries before it.
  Partial,
  // Nothing of the document was read (a fault before its root, the input unreadable, memory
  // run out): the glossary of an earlier run stays as it was.
  Failed,
};

inline constexpr RunStatus runStatuses[] = {RunStatus::Converted, RunStatus::Partial,
                                            RunStatus::Failed};

// The status as a front end names it: "converted", "partial", "failed".
std::string_view statusName(RunStatus status);

enum class MessageKind : unsigned char { Warning, Failure };

inline constexpr MessageKind messageKinds[] = {MessageKind::Warning, MessageKind::Failure};

// The kind as a front end names it: "warning", "failure".
std::string_view messageKindName(MessageKind kind);

struct RunMessage {
  MessageKind kind = MessageKind::Warning;
  std::string text;
  // What a warning is about (a failure's: none).
  WarningTopic topic = WarningTopic::None;
};

// What the entries read show that a front end's choices and headings depend on.
struct TermBaseFacts {
  // Entries lack a term that a <tig> holds.
  bool termsInTig = false;
  // The languages of the language sets, in order of first appearance.
  std::vector<std::string> languages;
  // The language of the source and of the target column, where all its rows have the same
  // (else empty).
  std::string sourceLanguage;
  std::string targetLanguage;
  // What the rows leave out: a language set of several terms, a definition elsewhere in the
  // entry, termNotes of several types.
  bool severalTerms = false;
  bool definitionElsewhere = false;
  bool mixedNotes = false;
  // The types of the source sets' termNotes, in order of first appearance.
  std::vector<std::string> noteTypes;
};

// What a conversion came to.
struct RunReport {
  RunStatus status = RunStatus::Converted;
  // The glossary is written with the rows read (false: it stays as it was).
  bool keepsRows = true;
  // The failure first, when there is one, then the warnings about the rows.
  std::vector<RunMessage> messages;
  // The rows the front end took.
  std::uint64_t rows = 0;
  // The facts of the entries read, whose rows the front end took.
  TermBaseFacts facts;
};

// Reads the term base that frontEnd pulls, hands it the rows in document order as they are
// formed, and reports. On a failure inside the document the rows of the entries before it
// have gone to frontEnd, and nothing after; report.keepsRows tells whether to keep them.
RunReport convertTermBase(const Conversion& conversion, const FrontEnd& frontEnd);

// The report of the page's conversion of input that stopped without ending, its worker
// failed (reason, the browser's words): failed, the rows not kept, and why.
RunReport stoppedConversion(std::string_view input, std::string_view reason);

// The threads a conversion of a term base of size bytes (0: not known) reads on with
// processors to run on.
unsigned readingThreads(std::uint64_t size, unsigned processors);

} // namespace tbx2glossary
