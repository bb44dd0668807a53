#include "glossary.hpp"
#include "termbase.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* inputName = "MicrosoftTermCollection.tbx";
constexpr const char* outputName = "out.txt";

// Writes one line to standard error, prefixed with the local date and time.
void logLine(const std::string& message) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "0000/00/00 00:00:00";
  if (localtime_r(&now, &local))
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  std::fprintf(stderr, "%s %s\n", stamp, message.c_str());
}

int logFailure(const char* step, const char* name, int error) {
  logLine(std::string(step) + " " + name + ": " + std::strerror(error));
  return 1;
}

// The outcome of reading the input: which step failed ("open" or "read") and its errno.
struct InputOutcome {
  const char* step = nullptr;
  int error = 0;
};

InputOutcome readInput(const char* path, std::string& data) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return {"open", errno};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return {"open", error};
  }
  InputOutcome outcome;
  try {
    // One byte more than the file's size, so that the read that finds the end needs no growth.
    data.resize(S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : size_t{1} << 16);
    size_t used = 0;
    for (;;) {
      if (used == data.size())
        data.resize(data.size() * 2);
      const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
      if (n == 0)
        break;
      if (n < 0) {
        if (errno == EINTR)
          continue;
        outcome = {"read", errno};
        break;
      }
      used += static_cast<size_t>(n);
    }
    data.resize(used);
  } catch (const std::bad_alloc&) {
    outcome = {"read", ENOMEM};
  }
  ::close(fd);
  return outcome;
}

int run() {
  std::fputs("Converting...\n", stdout);
  std::fflush(stdout);

  std::string data;
  if (const InputOutcome input = readInput(inputName, data); input.step)
    return logFailure(input.step, inputName, input.error);

  Martif martif;
  const ReadOutcome read = readMartif(data, martif);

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
  try {
    return run();
  } catch (const std::bad_alloc&) {
    logLine("out of memory");
    return 1;
  }
}
