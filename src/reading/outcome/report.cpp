#include "reading/outcome/report.hpp"

#include "words/warnings.hpp"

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
    fail(RunStatus::Failed, inputReadFailure(names, *result.inputFailure));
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
  for (std::string& text :
       glossaryWarnings(*result.facts, names, result.choice ? *result.choice : RowChoice{}))
    report.messages.push_back({MessageKind::Warning, std::move(text)});
  return report;
}
