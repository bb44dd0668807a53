#include "console/glossary_file.hpp"
#include "console/progress.hpp"
#include "platform/platform.hpp"
#include "reading/reading.hpp"
#include "termbase/glossary.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>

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

// The input file into data: 0, or the status of a failure, told.
int readInput(InputBytes& data) {
  const ReadFileOutcome input = readWholeFile(inputName, data);
  if (!input.step)
    return 0;
  return isNotFoundError(input.error) ? logMissingInput(input.error)
                                      : logFailure(input.step, inputName, input.error);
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
  if (const FileOutcome created = createGlossary(outputName, file); created.error)
    return logFailure("open", outputName, created.error);
  FileOutcome written;
  for (const TermEntry& entry : martif.MartifText.MartifBody.TermEntries)
    if ((written = writeRow(file, entry)).error)
      break;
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
  InputBytes data;
  if (const int status = readInput(data))
    return status;

  // The records are left to the end of the process, which gives their memory back at once:
  // freeing millions of them one by one would only make the run longer.
  static Martif* const records = new Martif;
  EntryFacts facts;
  const ReadOutcome read = readTermBase(data, *records, facts, run.progress);
  if (read.ended == Ended::outOfMemory)
    return logOutOfMemory(data.Size);
  // Nothing was read before the root's start tag: the glossary of an earlier run stays.
  if (read.failedBeforeRoot()) {
    logReadFailure(read);
    return 1;
  }

  // Rows of the entries read before a failure are still written, then the failure reported.
  if (const int status = writeGlossary(*records))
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
