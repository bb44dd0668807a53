#include "console/glossary_file.hpp"
#include "console/progress.hpp"
#include "console/row_writer.hpp"
#include "console/wrap.hpp"
#include "platform/platform.hpp"
#include "tbx2glossary.hpp"

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <string_view>
#include <vector>

using namespace tbx2glossary;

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
  failure.permissions = permissionsWords(systemKind());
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

// The input file, open for reading in chunks: 0, or the status of a failure, told.
int openTermBase(SystemFile& file, std::uint64_t& size) {
  const SystemError error = openInput(inputName, file, size);
  if (!error)
    return 0;
  std::string here;
  if (currentDirectory(here))
    here.clear();
  return logFailure(inputOpenFailure(names, failureOf(error, inputName), here));
}

// The term base's file as the reading pulls it, and the glossary its rows go to: once the
// glossary has failed, the input ends, so that the reading stops within the bytes it holds.
struct Pulling {
  SystemFile* file = nullptr;
  const Glossary* glossary = nullptr;
  // Raised by the writer's thread at a fault, when the rows are written on one.
  const std::atomic<bool>* faulted = nullptr;
};

Pulled pullFile(void* context, char* buffer, std::size_t capacity) {
  const Pulling& from = *static_cast<const Pulling*>(context);
  Pulled pulled;
  // The glossary cannot be written: the reading stops at its next pull. (The error only stops
  // it: the glossary's fault is what is told. Written on a thread of its own, the fault is read
  // once that thread has ended.)
  if (from.faulted ? from.faulted->load() : failed(*from.glossary))
    pulled.error = from.faulted ? outOfMemoryError().code : from.glossary->fault.error.code;
  else
    pulled.error = readInput(*from.file, buffer, capacity, pulled.bytes).code;
  return pulled;
}

// The rows of the entries, formed where the reading took them, written in document order as
// they come.
void writeRowsRead(void* context, RowStore& rows) {
  addGlossaryRows(*static_cast<Glossary*>(context), rows);
}

// The same, on the writer's thread.
void handRowsRead(void* context, RowStore& rows) {
  handRows(*static_cast<RowWriter*>(context), rows);
}

// The term base in file into martif, the glossary and facts, on every processor the run may
// use, with a progress line on a terminal showing the bytes read. sourceError gets the system's
// error of a read that failed.
// Where the reading is read on several threads, the rows are written on one of their own.
ReadOutcome readInputFile(SystemFile& file, std::uint64_t size, Martif& martif, Glossary& glossary,
                          EntryFacts& facts, Progress& progress, SystemError& sourceError) {
  ReadSettings settings = settingsFor(size, usableProcessors());
  progress = startProgress(size, standardErrorIsTerminal(), standardErrorColumns(), secondsNow());
  showProgress(progressUpdate(progress, 0, secondsNow()));
  settings.progress = [&](std::uint64_t read) {
    showProgress(progressUpdate(progress, read, secondsNow()));
  };
  settings.facts = &facts;
  RowWriter writer(glossary);
  const bool threaded = settings.threads > 1 && startRowWriter(writer);
  Pulling pulling{&file, &glossary, threaded ? &writer.faulted : nullptr};
  const EntrySink sink = threaded ? EntrySink{nullptr, &writer, handRowsRead}
                                  : EntrySink{nullptr, &glossary, writeRowsRead};
  const ReadOutcome read =
      readTermBase({pullFile, &pulling}, martif, sink, settings, sourceError.code);
  if (threaded)
    endRowWriter(writer);
  showProgress(progressEnd(progress));
  return read;
}

// The glossary's fault, told: the status.
int glossaryFault(const Glossary& glossary) {
  const GlossaryFault& fault = glossary.fault;
  return logFailure(glossaryFailure(
      names, fault.step,
      failureOf(fault.error, fault.step == GlossaryStep::Create ? outputName : nullptr),
      fault.previousKept));
}

int convert(Run& run) {
  say(run, std::string(startNotice) + "\n");
  SystemFile file;
  std::uint64_t size = 0;
  if (const int status = openTermBase(file, size))
    return status;

  Martif martif;
  // Rows go to a new file beside out.txt as they are read, which takes its place only once the
  // rows are to be kept; on every other way out, the new file is removed.
  Glossary glossary(outputName);
  EntryFacts facts;
  SystemError sourceError;
  const ReadOutcome read =
      readInputFile(file, size, martif, glossary, facts, run.progress, sourceError);
  closeFile(file);
  // The glossary could not be written: what the reading came to is not told.
  if (failed(glossary))
    return glossaryFault(glossary);
  FileFailure inputFailure;
  if (sourceError)
    inputFailure = failureOf(sourceError);
  const RunReport report =
      reportRun(names, {&read, &facts, glossary.rows, size, sourceError ? &inputFailure : nullptr},
                systemKind());
  // Rows of the entries read before a failure are still kept, then the failure reported.
  if (!report.keepsRows)
    abandonGlossary(glossary);
  else if (!finishGlossary(glossary))
    return glossaryFault(glossary);
  for (const RunMessage& message : report.messages)
    logLine(message.text);
  if (report.status != RunStatus::Converted)
    return 1;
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
    waitForEnter(closeWindowPrompt);
  return status;
}
