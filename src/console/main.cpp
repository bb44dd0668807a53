#include "console/glossary_file.hpp"
#include "console/progress.hpp"
#include "console/row_writer.hpp"
#include "console/wrap.hpp"
#include "platform/platform.hpp"
#include "tbx2glossary.hpp"

#include <chrono>
#include <string>
#include <string_view>

using namespace tbx2glossary;
using namespace tbx2glossary::platform;
using namespace tbx2glossary::console;

namespace {

constexpr FileNames names;
constexpr const char* inputName = "MicrosoftTermCollection.tbx";
constexpr const char* outputName = "out.txt";
static_assert(names.input == inputName && names.output == outputName);

// What the run keeps beside its steps: the first failure to write standard output, which like
// the GNU tools it reports at the end.
struct Run {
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

RunStatus logFailure(const std::string& message) {
  logLine(message);
  return RunStatus::Failed;
}

// The input file, open for reading in chunks: true, or false once its failure is told.
bool openTermBase(SystemFile& file, std::uint64_t& size) {
  const SystemError error = openInput(inputName, file, size);
  if (!error)
    return true;
  std::string here;
  if (currentDirectory(here))
    here.clear();
  logFailure(inputOpenFailure(names, failureOf(error, inputName), here));
  return false;
}

// The console's side of a conversion: the term base's file as the reading pulls it, the
// glossary its rows go to (through a writer on a thread of its own where the reading runs on
// several), and the progress line. Once the glossary has failed, the input ends, so that the
// reading stops within the bytes it holds.
struct Console {
  SystemFile* file = nullptr;
  Glossary* glossary = nullptr;
  // Set when the rows are written on a thread of their own.
  RowWriter* writer = nullptr;
  Progress* progress = nullptr;
};

Pulled pullFile(void* context, char* buffer, std::size_t capacity) {
  const Console& console = *static_cast<const Console*>(context);
  Pulled pulled;
  // The glossary cannot be written: the reading stops at its next pull. (The error only stops
  // it: the glossary's fault is what is told. Written on a thread of its own, the fault is read
  // once that thread has ended.)
  if (console.writer ? console.writer->faulted.load() : failed(*console.glossary))
    pulled.error = console.writer ? outOfMemoryError().code : console.glossary->fault.error.code;
  else
    pulled.error = readInput(*console.file, buffer, capacity, pulled.bytes).code;
  return pulled;
}

// The rows of the entries, formed where the reading took them, written in document order as
// they come (on the writer's thread, when there is one).
void writeRowsRead(void* context, RowStore& rows) {
  const Console& console = *static_cast<const Console*>(context);
  if (console.writer)
    handRows(*console.writer, rows);
  else
    addGlossaryRows(*console.glossary, rows);
}

void endWriting(void* context) {
  const Console& console = *static_cast<const Console*>(context);
  if (console.writer)
    endRowWriter(*console.writer);
}

void showRead(void* context, std::uint64_t read) {
  showProgress(progressUpdate(*static_cast<const Console*>(context)->progress, read, secondsNow()));
}

FileFailure describeReadError(void*, int error) { return failureOf(SystemError{error}); }

// The glossary's fault, told: the status.
RunStatus glossaryFault(const Glossary& glossary) {
  const GlossaryFault& fault = glossary.fault;
  return logFailure(glossaryFailure(
      names, fault.step,
      failureOf(fault.error, fault.step == GlossaryStep::Create ? outputName : nullptr),
      fault.previousKept));
}

// The term base converted on every processor the run may use, its rows written as they come
// to a new file beside out.txt, which takes its place only once the rows are to be kept; on
// every other way out, the new file is removed. A progress line on a terminal shows the bytes
// read.
RunStatus convert(Run& run) {
  say(run, std::string(startNotice) + "\n");
  SystemFile file;
  std::uint64_t size = 0;
  if (!openTermBase(file, size))
    return RunStatus::Failed;

  Conversion conversion;
  conversion.names = names;
  conversion.size = size;
  conversion.processors = usableProcessors();
  conversion.system = systemKind();
  Glossary glossary(outputName);
  RowWriter writer(glossary);
  const bool threaded = readingThreads(size, conversion.processors) > 1 && startRowWriter(writer);
  Progress progress =
      startProgress(size, standardErrorIsTerminal(), standardErrorColumns(), secondsNow());
  Console console{&file, &glossary, threaded ? &writer : nullptr, &progress};
  FrontEnd frontEnd;
  frontEnd.context = &console;
  frontEnd.pull = pullFile;
  frontEnd.takeRows = writeRowsRead;
  frontEnd.endRows = endWriting;
  frontEnd.progress = showRead;
  frontEnd.describeFailure = describeReadError;
  showProgress(progressUpdate(progress, 0, secondsNow()));
  const RunReport report = convertTermBase(conversion, frontEnd);
  showProgress(progressEnd(progress));
  closeFile(file);
  // The glossary could not be written: what the reading came to is not told.
  if (failed(glossary))
    return glossaryFault(glossary);
  // Rows of the entries read before a failure are still kept, then the failure reported.
  if (!report.keepsRows)
    abandonGlossary(glossary);
  else if (!finishGlossary(glossary))
    return glossaryFault(glossary);
  for (const RunMessage& message : report.messages)
    logLine(message.text);
  if (report.status == RunStatus::Converted)
    say(run, std::string(doneNotice) + "\n");
  return report.status;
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
  RunStatus status = convert(run);
  if (run.outputError)
    status = logFailure(standardOutputFailure(describe(run.outputError)));
  // Started by a double-click, the program has a console window of its own, which closes as
  // soon as it ends: the messages stay until the person has read them.
  if (waitsForEnterAtEnd(consoleState()))
    waitForEnter(closeWindowPrompt);
  return status == RunStatus::Converted ? 0 : 1;
}
