#include "console/glossary_file.hpp"
#include "console/progress.hpp"
#include "platform/platform.hpp"
#include "reading/reading.hpp"
#include "termbase/glossary.hpp"
#include "termbase/row_store.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr const char* inputName = "MicrosoftTermCollection.tbx";
constexpr const char* outputName = "out.txt";

// What the run keeps beside its steps: the progress line, and the first failure to write
// standard output, which like the GNU tools it reports at the end.
struct Run {
  Progress progress;
  int outputError = 0;
};

void say(Run& run, std::string_view text) {
  if (const int error = writeStandardOutput(text); error != 0 && run.outputError == 0)
    run.outputError = error;
}

// Writes one line to standard error, prefixed with the local date and time.
void logLine(const std::string& message) {
  writeStandardError(localTimestamp() + " " + message + "\n");
}

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void showProgress(const std::string& text) {
  if (!text.empty())
    writeStandardError(text);
}

int logFailure(const char* step, const char* name, int error) {
  logLine(std::string(step) + " " + name + ": " + describeError(error));
  return 1;
}

// A missing input: the name is fixed and the file is looked for in the working directory,
// which a person typing a file name of their own does not expect. Arguments change nothing,
// this message included: it says so whether or not a name was given.
int logMissingInput(int error) {
  std::string message = std::string("open ") + inputName + ": " + describeError(error);
  message += " (the term base is read from ";
  message += inputName;
  message += " in the working directory";
  std::string here;
  if (currentDirectory(here) == 0) {
    message += ' ';
    message += here;
  }
  message += "; a file name given on the command line is not read: copy or rename the term base "
             "to ";
  message += inputName;
  message += ')';
  logLine(message);
  return 1;
}

// size as a person reads it: "850 bytes", "12 KB", "2.3 GB".
std::string sizeInWords(std::uint64_t size) {
  if (size < 1000)
    return std::to_string(size) + " bytes";
  const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(size) / 1000;
  size_t unit = 0;
  for (; value >= 999.5 && unit + 1 < std::size(units); ++unit)
    value /= 1000;
  char text[32];
  std::snprintf(text, sizeof text, value < 9.95 ? "%.1f %s" : "%.0f %s", value, units[unit]);
  return text;
}

// Running out of memory is no fault of the input: no position, and out.txt is not touched.
int logOutOfMemory(std::uint64_t inputSize) {
  logLine("out of memory while reading a term base of " + sizeInWords(inputSize) +
          ": close other programs, or convert on a machine with more memory");
  return 1;
}

void logReadFailure(const ReadOutcome& read) {
  logLine(std::string(inputName) + ":" + std::to_string(read.line) + ":" +
          std::to_string(read.column) + ": " + read.message);
}

// The input file, open for reading in chunks: 0, or the status of a failure, told.
int openTermBase(SystemFile& file, std::uint64_t& size) {
  const int error = openInput(inputName, file, size);
  if (error == 0)
    return 0;
  return isNotFoundError(error) ? logMissingInput(error) : logFailure("open", inputName, error);
}

Pulled pullFile(void* context, char* buffer, std::size_t capacity) {
  Pulled pulled;
  pulled.error = readInput(*static_cast<SystemFile*>(context), buffer, capacity, pulled.bytes);
  return pulled;
}

// The rows of the entries, formed as the reading takes them; the entries go at once.
void keepRows(void* context, std::vector<TermEntry>& entries) {
  RowStore& rows = *static_cast<RowStore*>(context);
  for (const TermEntry& entry : entries)
    addRow(rows, entry);
}

// The term base in file into martif, rows and facts, on every processor the run may use, with
// a progress line on a terminal showing the bytes read. sourceError gets the system's error of
// a read that failed.
ReadOutcome readTermBase(SystemFile& file, std::uint64_t size, Martif& martif, RowStore& rows,
                         EntryFacts& facts, Progress& progress, int& sourceError) {
  ReadSettings settings = settingsFor(size, usableProcessors());
  progress = startProgress(size, standardErrorIsTerminal(), standardErrorColumns(), secondsNow());
  showProgress(progressUpdate(progress, 0, secondsNow()));
  settings.progress = [&](std::uint64_t read) {
    showProgress(progressUpdate(progress, read, secondsNow()));
  };
  settings.facts = &facts;
  settings.conversionAdvice = conversionAdvice;
  const ReadOutcome read =
      readTermBase({pullFile, &file}, martif, {keepRows, &rows}, settings, sourceError);
  showProgress(progressEnd(progress));
  return read;
}

// out.txt, the rows: 0, or the status of a failure, told.
int writeGlossary(const RowStore& rows) {
  GlossaryFile file;
  if (const FileOutcome created = createGlossary(outputName, file); created.error)
    return logFailure("open", outputName, created.error);
  FileOutcome written;
  eachRowBlock(rows, [&](std::string_view bytes) {
    written = writeRows(file, bytes);
    return written.error == 0;
  });
  if (!written.error)
    written = flushGlossary(file);
  if (written.error) {
    closeGlossary(file);
    return logFailure("write", outputName, written.error);
  }
  if (const FileOutcome closed = closeGlossary(file); closed.error)
    return logFailure("close", outputName, closed.error);
  return 0;
}

int convert(Run& run) {
  say(run, "Converting...\n");
  SystemFile file;
  std::uint64_t size = 0;
  if (const int status = openTermBase(file, size))
    return status;

  Martif martif;
  RowStore rows;
  EntryFacts facts;
  int sourceError = 0;
  const ReadOutcome read = readTermBase(file, size, martif, rows, facts, run.progress, sourceError);
  closeFile(file);
  if (sourceError != 0)
    return logFailure("read", inputName, sourceError);
  if (read.ended == Ended::outOfMemory)
    return logOutOfMemory(size);
  // Nothing was read before the root's start tag: the glossary of an earlier run stays.
  if (read.failedBeforeRoot()) {
    logReadFailure(read);
    return 1;
  }

  // Rows of the entries read before a failure are still written, then the failure reported.
  if (const int status = writeGlossary(rows))
    return status;
  if (!read.ok()) {
    logReadFailure(read);
    return 1;
  }
  for (const std::string& warning : glossaryWarnings(facts, inputName))
    logLine(warning);
  say(run, "Converted...\n");
  return 0;
}

} // namespace

// Arguments are ignored: the run always converts the same file in the working directory.
int main() {
  setBinaryStandardStreams();
  Run run;
  int status = 1;
  try {
    status = convert(run);
  } catch (const std::bad_alloc&) {
    showProgress(progressEnd(run.progress));
    logLine(std::string("out of memory while converting ") + inputName);
  }
  if (run.outputError != 0)
    status = logFailure("write", "standard output", run.outputError);
  // Started by a double-click, the program has a console window of its own, which closes as
  // soon as it ends: the messages stay until the person has read them.
  if (waitsForEnterAtEnd(consoleState()))
    waitForEnter("Press Enter to close this window.\n");
  return status;
}
