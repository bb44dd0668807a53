#include "console/glossary_file.hpp"
#include "console/progress.hpp"
#include "console/wrap.hpp"
#include "platform/platform.hpp"
#include "reading/messages.hpp"
#include "reading/reading.hpp"

#include <chrono>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr FileNames names;
constexpr const char* inputName = "MicrosoftTermCollection.tbx";
constexpr const char* outputName = "out.txt";
static_assert(names.input == inputName && names.output == outputName);

// What the run keeps beside its steps: the progress line, and the first failure to write
// standard output, which like the GNU tools it reports at the end.
struct Run {
  Progress progress;
  SystemError outputError;
};

// The width of the console or terminal that standard error shows on, which messages wrap to;
// 0 when it goes to a file or a pipe, where each message stays one line.
unsigned messageColumns = 0;

void say(Run& run, std::string_view text) {
  if (const SystemError error = writeStandardOutput(text); error && !run.outputError)
    run.outputError = error;
}

// Writes one line to standard error, prefixed with the local date and time.
void logLine(const std::string& message) {
  writeStandardError(wrapToWidth(localTimestamp() + " " + message, messageColumns));
}

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void showProgress(const std::string& text) {
  if (!text.empty())
    writeStandardError(text);
}

// error as the messages tell it; path, when given, is the file a step on which failed.
FileFailure failureOf(SystemError error, const char* path = nullptr) {
  FileFailure failure;
  failure.reason = describe(error);
  failure.permissions = permissionsAdvice();
  if (path && isFolder(path))
    failure.problem = FileProblem::Folder;
  else if (isNotFoundError(error))
    failure.problem = FileProblem::NotFound;
  else if (isAccessDeniedError(error))
    failure.problem = FileProblem::AccessDenied;
  else if (isInUseError(error))
    failure.problem = FileProblem::InUse;
  else if (isDiskFullError(error))
    failure.problem = FileProblem::DiskFull;
  else if (error.code == outOfMemoryError().code)
    failure.problem = FileProblem::OutOfMemory;
  return failure;
}

int logFailure(const std::string& message) {
  logLine(message);
  return 1;
}

// The input file into data: 0, or the status of a failure, told.
int readInput(InputBytes& data) {
  const ReadFileOutcome input = readWholeFile(inputName, data);
  if (!input.step)
    return 0;
  if (std::string_view(input.step) != "open")
    return logFailure(inputReadFailure(names, failureOf(input.error)));
  std::string here;
  if (currentDirectory(here))
    here.clear();
  return logFailure(inputOpenFailure(names, failureOf(input.error, inputName), here));
}

// The term base in data into martif and facts, on every processor the run may use, with a
// progress line on a terminal. The input's pages go back to the system behind the reading.
ReadOutcome readTermBase(InputBytes& data, Martif& martif, EntryFacts& facts, Progress& progress) {
  // The tree grows as the input is parsed: giving back the input's pages behind the parser
  // keeps the peak near the larger of the two rather than their sum.
  reserveRecordHeap(data.Size);
  ReadSettings settings = settingsFor(data.Size, usableProcessors());
  progress =
      startProgress(data.Size, standardErrorIsTerminal(), standardErrorColumns(), secondsNow());
  showProgress(progressUpdate(progress, 0, secondsNow()));
  settings.parsed = [&](std::string_view parsed) {
    releaseParsedInput(data, static_cast<size_t>(parsed.data() + parsed.size() - data.Bytes));
    showProgress(progressUpdate(progress, parsed.size(), secondsNow()));
  };
  settings.allocated = adviseThreadHeap;
  settings.facts = &facts;
  settings.conversionAdvice = conversionAdvice;
  const ReadOutcome read = readMartif({data.Bytes, data.Size}, martif, settings);
  showProgress(progressEnd(progress));
  return read;
}

// out.txt, a row for each entry of martif: 0, or the status of a failure, told.
int writeGlossary(const Martif& martif) {
  GlossaryFile file;
  if (const SystemError created = createGlossary(outputName, file))
    return logFailure(glossaryFailure(names, GlossaryStep::Create, failureOf(created, outputName)));
  SystemError written;
  for (const TermEntry& entry : martif.MartifText.MartifBody.TermEntries)
    if ((written = writeRow(file, entry)))
      break;
  if (!written)
    written = flushGlossary(file);
  if (written) {
    closeGlossary(file);
    return logFailure(glossaryFailure(names, GlossaryStep::Write, failureOf(written)));
  }
  if (const SystemError closed = closeGlossary(file))
    return logFailure(glossaryFailure(names, GlossaryStep::Close, failureOf(closed)));
  return 0;
}

int convert(Run& run) {
  say(run, std::string(startNotice) + "\n");
  InputBytes data;
  if (const int status = readInput(data))
    return status;

  // The records are left to the end of the process, which gives their memory back at once:
  // freeing millions of them one by one would only make the run longer.
  static Martif* const records = new Martif;
  EntryFacts facts;
  const ReadOutcome read = readTermBase(data, *records, facts, run.progress);
  // Running out of memory is no fault of the input: no position, and out.txt is not touched.
  if (read.ended == Ended::outOfMemory)
    return logFailure(outOfMemoryWhileReading(data.Size));
  const auto& entries = records->MartifText.MartifBody.TermEntries;
  // Nothing was read before the root's start tag: the glossary of an earlier run stays.
  if (read.failedBeforeRoot())
    return logFailure(readFailure(names, read, entries.size(), conversionAdvice));

  // Rows of the entries read before a failure are still written, then the failure reported.
  if (const int status = writeGlossary(*records))
    return status;
  if (!read.ok())
    return logFailure(readFailure(names, read, entries.size(), conversionAdvice));
  for (const std::string& warning : glossaryWarnings(facts, names))
    logLine(warning);
  say(run, std::string(doneNotice) + "\n");
  return 0;
}

} // namespace

// Arguments change nothing: the run always converts the same file in the working directory,
// and says so when it is given any.
int main(int argc, char**) {
  setBinaryStandardStreams();
  if (standardErrorIsTerminal())
    messageColumns = standardErrorColumns();
  if (argc > 1)
    logLine(argumentsNotice(names));
  Run run;
  int status = 1;
  try {
    status = convert(run);
  } catch (const std::bad_alloc&) {
    showProgress(progressEnd(run.progress));
    logLine(outOfMemoryWhileConverting(names));
  }
  if (run.outputError)
    status = logFailure(standardOutputFailure(describe(run.outputError)));
  // Started by a double-click, the program has a console window of its own, which closes as
  // soon as it ends: the messages stay until the person has read them.
  if (waitsForEnterAtEnd(consoleState()))
    waitForEnter("Press Enter to close this window.\n");
  return status;
}
