#include "glossary.hpp"
#include "platform.hpp"
#include "progress.hpp"
#include "reading.hpp"

#include <chrono>
#include <new>
#include <string>

namespace {

constexpr const char* inputName = "MicrosoftTermCollection.tbx";
constexpr const char* outputName = "out.txt";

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
// which a person typing a file name of their own does not expect.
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
  message += ')';
  logLine(message);
  return 1;
}

void logReadFailure(const ReadOutcome& read) {
  logLine(std::string(inputName) + ":" + std::to_string(read.line) + ":" +
          std::to_string(read.column) + ": " + read.message);
}

int run(Progress& progress) {
  writeStandardOutput("Converting...\n");

  InputBytes data;
  if (const ReadFileOutcome input = readWholeFile(inputName, data); input.step)
    return isNotFoundError(input.error) ? logMissingInput(input.error)
                                        : logFailure(input.step, inputName, input.error);

  // The tree grows as the input is parsed: giving back the input's pages behind the parser
  // keeps the peak near the larger of the two rather than their sum.
  reserveRecordHeap(data.Size);
  // The records are left to the end of the process, which gives their memory back at once:
  // freeing millions of them one by one would only make the run longer.
  static Martif* const records = new Martif;
  Martif& martif = *records;
  ReadSettings settings = settingsFor(data.Size, usableProcessors());
  progress = startProgress(data.Size, standardErrorIsTerminal(), secondsNow());
  showProgress(progressUpdate(progress, 0, secondsNow()));
  settings.parsed = [&](std::string_view parsed) {
    releaseParsedInput(data, static_cast<size_t>(parsed.data() + parsed.size() - data.Bytes));
    showProgress(progressUpdate(progress, parsed.size(), secondsNow()));
  };
  settings.allocated = adviseThreadHeap;
  const ReadOutcome read = readMartif({data.Bytes, data.Size}, martif, settings);
  showProgress(progressEnd(progress));

  // Nothing was read before the root's start tag: the glossary of an earlier run stays.
  if (!read.ok && !read.rootRead) {
    logReadFailure(read);
    return 1;
  }

  // Rows of the entries read before a failure are still written, then the failure reported.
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

  if (!read.ok) {
    logReadFailure(read);
    return 1;
  }
  if (const std::string warning = termlessWarning(martif, inputName); !warning.empty())
    logLine(warning);
  writeStandardOutput("Converted...\n");
  return 0;
}

} // namespace

// Arguments are ignored: the run always converts the same file in the working directory.
int main() {
  setBinaryStandardStreams();
  Progress progress;
  int status = 1;
  try {
    status = run(progress);
  } catch (const std::bad_alloc&) {
    showProgress(progressEnd(progress));
    logLine("out of memory");
  }
  // Started by a double-click, the program has a console window of its own, which closes as
  // soon as it ends: the messages stay until the person has read them.
  if (waitsForEnterAtEnd(consoleState()))
    waitForEnter("Press Enter to close this window.\n");
  return status;
}
