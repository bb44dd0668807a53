#include "conversion/report.hpp"

#include "words/failures.hpp"
#include "words/page_words.hpp"
#include "words/warnings.hpp"

namespace tbx2glossary {

using namespace detail;

RunReport reportRun(const FileNames& names, const RunResult& result, SystemKind system) {
  const ReadOutcome& read = *result.read;
  RunReport report;
  const auto fail = [&](RunStatus status, std::string text) {
    report.status = status;
    report.messages.push_back({MessageKind::Failure, std::move(text)});
  };
  // A read that failed part-way: what was read is not the term base.
  if (result.inputFailure) {
    report.keepsRows = false;
    fail(RunStatus::Failed, result.inPage
                                ? unreadableFailure(names.input, result.inputFailure->reason)
                                : inputReadFailure(names, *result.inputFailure));
    return report;
  }
  // Running out of memory is no fault of the input: no position.
  if (read.ended == Ended::outOfMemory) {
    report.keepsRows = false;
    fail(RunStatus::Failed, outOfMemoryWhileReading(result.inputSize));
    return report;
  }
  // Nothing was read before the root's start tag.
  if (read.failedBeforeRoot()) {
    report.keepsRows = false;
    fail(RunStatus::Failed, readFailure(names, read, rowsKept(result.rows, *result.facts), system));
    return report;
  }
  if (!read.ok())
    fail(RunStatus::Partial,
         readFailure(names, read, rowsKept(result.rows, *result.facts), system));
  // The rows kept are told of whether the document was read to its end or not.
  for (GlossaryWarning& warning :
       topicalWarnings(*result.facts, names, result.choice ? *result.choice : RowChoice{}))
    report.messages.push_back({MessageKind::Warning, std::move(warning.text), warning.topic});
  return report;
}

} // namespace tbx2glossary
