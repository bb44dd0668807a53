#pragma once

// What a conversion comes to once the term base is read: its status, whether the glossary takes
// the rows, and the messages to give, in order, with their words.

#include "conversion/conversion.hpp"
#include "reading/outcome/outcome.hpp"
#include "termbase/entry_facts.hpp"
#include "termbase/row_choice.hpp"
#include "words/failures.hpp"
#include "words/file_names.hpp"

#include <cstdint>

namespace tbx2glossary {

// What the conversion read.
struct RunResult {
  const ReadOutcome* read = nullptr;
  // The facts of the entries read, whose rows the front end took.
  const EntryFacts* facts = nullptr;
  std::uint64_t rows = 0;
  std::uint64_t inputSize = 0;
  // Set when the term base could not be read to its end: what went wrong.
  const FileFailure* inputFailure = nullptr;
  // The terms the rows were asked to take, when not those the program takes.
  const RowChoice* choice = nullptr;
  // The page's conversion: an input the browser could not read is told in the page's words.
  bool inPage = false;
};

// The report of result: its status, keepsRows and messages (rows and facts are left as they
// are).
RunReport reportRun(const FileNames& names, const RunResult& result, SystemKind system);

} // namespace tbx2glossary
