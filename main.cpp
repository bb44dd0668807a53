#include "glossary.hpp"
#include "platform.hpp"
#include "reading.hpp"

#include <cstdio>
#include <new>
#include <string>

namespace {

constexpr const char* inputName = "MicrosoftTermCollection.tbx";
constexpr const char* outputName = "out.txt";

// Writes one line to standard error, prefixed with the local date and time.
void logLine(const std::string& message) {
  std::fprintf(stderr, "%s %s\n", localTimestamp().c_str(), message.c_str());
}

int logFailure(const char* step, const char* name, int error) {
  logLine(std::string(step) + " " + name + ": " + describeError(error));
  return 1;
}

int run() {
  std::fputs("Converting...\n", stdout);
  std::fflush(stdout);

  InputBytes data;
  if (const ReadFileOutcome input = readWholeFile(inputName, data); input.step)
    return logFailure(input.step, inputName, input.error);

  // The tree grows as the input is parsed: giving back the input's pages behind the parser
  // keeps the peak near the larger of the two rather than their sum.
  reserveRecordHeap(data.Size);
  Martif martif;
  ReadSettings settings = settingsFor(data.Size);
  settings.parsed = [&](std::string_view parsed) {
    releaseParsedInput(data, static_cast<size_t>(parsed.data() + parsed.size() - data.Bytes));
  };
  settings.allocated = adviseThreadHeap;
  const ReadOutcome read = readMartif({data.Bytes, data.Size}, martif, settings);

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
    logLine(std::string(inputName) + ":" + std::to_string(read.line) + ":" +
            std::to_string(read.column) + ": " + read.message);
    return 1;
  }
  std::fputs("Converted...\n", stdout);
  return 0;
}

} // namespace

// Arguments are ignored: the run always converts the same file in the working directory.
int main() {
  setBinaryStandardStreams();
  try {
    return run();
  } catch (const std::bad_alloc&) {
    logLine("out of memory");
    return 1;
  }
}
