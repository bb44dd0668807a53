#pragma once

// What a run comes to once the term base is read: its status, whether the glossary takes the
// rows, and the messages to give, in order, with their words. The console program and the page
// both report through here, so that a run says the same in either.

#include "platform/system_kind.hpp"
#include "reading/outcome/outcome.hpp"
#include "reading/read_settings.hpp"
#include "termbase/entry_facts.hpp"
#include "words/failures.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The status as a front end names it: "converted", "partial", "failed".
std::string_view statusName(RunStatus status);

enum class MessageKind : unsigned char { Warning, Failure };

// The kind as a front end names it: "warning", "failure".
std::string_view messageKindName(MessageKind kind);

struct RunMessage {
  MessageKind kind = MessageKind::Warning;
  std::string text;
};

// What the run read.
struct RunResult {
  const ReadOutcome* read = nullptr;
  // The facts of the entries read, whose rows the glossary takes.
  const EntryFacts* facts = nullptr;
  std::uint64_t rows = 0;
  std::uint64_t inputSize = 0;
  // Set when the term base could not be read to its end: what went wrong.
  const FileFailure* inputFailure = nullptr;
  // The terms the rows were asked to take, when not those the program takes.
  const RowChoice* choice = nullptr;
};

struct RunReport {
  RunStatus status = RunStatus::Converted;
  // The glossary is written with the rows read (false: it stays as it was).
  bool keepsRows = true;
  // The failure first, when there is one, then the warnings about the rows.
  std::vector<RunMessage> messages;
};

// system: whose tools the advice names.
RunReport reportRun(const FileNames& names, const RunResult& result, SystemKind system);
