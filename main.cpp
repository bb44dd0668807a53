#include "glossary.hpp"
#include "progress.hpp"
#include "reading.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <sys/mman.h>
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

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void showProgress(const std::string& text) {
  if (!text.empty())
    std::fputs(text.c_str(), stderr);
}

int logFailure(const char* step, const char* name, int error) {
  logLine(std::string(step) + " " + name + ": " + std::strerror(error));
  return 1;
}

// A missing input: the name is fixed and the file is looked for in the working directory,
// which a person typing a file name of their own does not expect.
int logMissingInput(int error) {
  std::string message = std::string("open ") + inputName + ": " + std::strerror(error);
  message += " (the term base is read from ";
  message += inputName;
  message += " in the working directory";
  std::error_code failed;
  const std::filesystem::path here = std::filesystem::current_path(failed);
  if (!failed) {
    message += ' ';
    message += here.string();
  }
  message += ')';
  logLine(message);
  return 1;
}

void logReadFailure(const ReadOutcome& read) {
  logLine(std::string(inputName) + ":" + std::to_string(read.line) + ":" +
          std::to_string(read.column) + ": " + read.message);
}

// The outcome of reading the input: which step failed ("open" or "read") and its errno.
struct InputOutcome {
  const char* step = nullptr;
  int error = 0;
};

constexpr size_t hugePage = size_t{2} << 20;

struct FreeBytes {
  void operator()(char* bytes) const { std::free(bytes); }
};

// The bytes of the input file.
struct Input {
  std::unique_ptr<char, FreeBytes> bytes;
  size_t size = 0;
  size_t capacity = 0;
};

// Gives data room for capacity bytes, keeping what it holds. The buffer is aligned to and
// asks for huge pages: on a term base of hundreds of MB, faulting in 4 KiB pages one by one
// costs as much as parsing them. It is left uninitialised, since read() fills it.
bool reserve(Input& data, size_t capacity) {
  capacity = (capacity + hugePage - 1) / hugePage * hugePage;
  char* bytes = static_cast<char*>(std::aligned_alloc(hugePage, capacity));
  if (!bytes)
    return false;
  ::madvise(bytes, capacity, MADV_HUGEPAGE);
  if (data.size > 0)
    std::memcpy(bytes, data.bytes.get(), data.size);
  data.bytes.reset(bytes);
  data.capacity = capacity;
  return true;
}

InputOutcome readInput(const char* path, Input& data) {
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
  // One byte more than a regular file's size, so that the read that finds the end needs no
  // growth; a file that grows meanwhile, or a pipe, doubles the buffer as needed.
  size_t want = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : size_t{1} << 20;
  for (;;) {
    if (data.size == data.capacity && !reserve(data, want)) {
      outcome = {"read", ENOMEM};
      break;
    }
    const ssize_t n = ::read(fd, data.bytes.get() + data.size, data.capacity - data.size);
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      outcome = {"read", errno};
      break;
    }
    data.size += static_cast<size_t>(n);
    want = data.capacity * 2;
  }
  ::close(fd);
  return outcome;
}

// Lets the record tree, about as large as the input at most, grow on huge pages. malloc serves
// the tree's small blocks from its heap, which it grows in 4 KiB pages; asking it to grow the
// heap once by the input's size and marking that range for huge pages saves most page
// faults, which on a virtual machine cost more than the parsing. Pages never touched cost
// nothing, and a tree that outgrows the range goes on in ordinary pages.
void reserveTreeHeap(size_t size) {
  if (size < hugePage * 8)
    return;
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_TOP_PAD, static_cast<int>(std::min<size_t>(size, INT_MAX / 2)));
  char* const before = static_cast<char*>(::sbrk(0));
  // Blocks too large for what is left of the heap, too small for a mapping of their own.
  void* blocks[16] = {};
  for (void*& block : blocks)
    if (static_cast<char*>(::sbrk(0)) == before)
      block = std::malloc(64 << 10);
  char* const after = static_cast<char*>(::sbrk(0));
  for (void* block : blocks)
    std::free(block);
  mallopt(M_TOP_PAD, 128 << 10);
  const auto from = (reinterpret_cast<uintptr_t>(before) + hugePage - 1) & ~(hugePage - 1);
  const auto to = reinterpret_cast<uintptr_t>(after);
  if (to > from)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

int run(Progress& progress) {
  std::fputs("Converting...\n", stdout);
  std::fflush(stdout);

  Input data;
  if (const InputOutcome input = readInput(inputName, data); input.step)
    return input.error == ENOENT ? logMissingInput(input.error)
                                 : logFailure(input.step, inputName, input.error);

  // The tree grows as the input is parsed: giving back the input's pages behind the parser
  // keeps the peak near the larger of the two rather than their sum.
  reserveTreeHeap(data.size);
  Martif martif;
  char* released = data.bytes.get();
  ReadSettings settings = settingsFor(data.size);
  progress = startProgress(data.size, isatty(2) == 1, secondsNow());
  showProgress(progressUpdate(progress, 0, secondsNow()));
  settings.parsed = [&](std::string_view parsed) {
    const auto tail = reinterpret_cast<uintptr_t>(parsed.data() + parsed.size());
    char* const end = reinterpret_cast<char*>(tail & ~(hugePage - 1));
    if (end > released) {
      ::madvise(released, static_cast<size_t>(end - released), MADV_DONTNEED);
      released = end;
    }
    showProgress(progressUpdate(progress, parsed.size(), secondsNow()));
  };
  const ReadOutcome read = readMartif({data.bytes.get(), data.size}, martif, settings);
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
  std::fputs("Converted...\n", stdout);
  return 0;
}

} // namespace

// Arguments are ignored: the run always converts the same file in the working directory.
int main() {
  Progress progress;
  try {
    return run(progress);
  } catch (const std::bad_alloc&) {
    showProgress(progressEnd(progress));
    logLine("out of memory");
    return 1;
  }
}
