#include "platform/platform.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

// Gives data room for capacity bytes, keeping what it holds. The buffer is aligned to and
// asks for huge pages: on a term base of hundreds of MB, faulting in 4 KiB pages one by one
// costs as much as parsing them. It is left uninitialised, since read() fills it.
bool reserve(InputBytes& data, std::size_t capacity) {
  capacity = (capacity + hugePage - 1) / hugePage * hugePage;
  char* bytes = static_cast<char*>(std::aligned_alloc(hugePage, capacity));
  if (!bytes)
    return false;
#if defined(MADV_HUGEPAGE)
  ::madvise(bytes, capacity, MADV_HUGEPAGE);
#endif
  if (data.Size > 0)
    std::memcpy(bytes, data.Bytes, data.Size);
  std::free(data.Bytes);
  data.Bytes = bytes;
  data.Capacity = capacity;
  return true;
}

// What a read of one range of a file came to: the bytes read from its start on (fewer than
// asked at the end of the file), and the errno of a failure.
struct RangeRead {
  std::size_t done = 0;
  int error = 0;
};

RangeRead readRange(int fd, char* bytes, std::size_t from, std::size_t to) {
  RangeRead r;
  while (from + r.done < to) {
    const std::size_t want = std::min<std::size_t>(to - from - r.done, std::size_t{1} << 30);
    const ssize_t n = ::pread(fd, bytes + from + r.done, want, static_cast<off_t>(from + r.done));
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      r.error = errno;
      break;
    }
    r.done += static_cast<std::size_t>(n);
  }
  return r;
}

// Reads the first size bytes of the regular file fd into data, which has room for them, in
// ranges side by side, one a processor: copying from the page cache and faulting in fresh
// pages is work that one core would otherwise do alone while the others wait. Leaves the
// file's offset after the bytes read, which stop at the first range that came short.
ReadFileOutcome readRanges(int fd, std::size_t size, unsigned ways, InputBytes& data) {
  const std::size_t range = (size / ways + hugePage - 1) / hugePage * hugePage;
  std::vector<RangeRead> reads(ways);
  const auto readOne = [&](unsigned i) {
    reads[i] =
        readRange(fd, data.Bytes, std::min(size, i * range), std::min(size, (i + 1) * range));
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < ways; ++i) {
    try {
      threads.emplace_back(readOne, i);
    } catch (const std::system_error&) {
      readOne(i);
    }
  }
  readOne(0);
  for (std::thread& thread : threads)
    thread.join();
  data.Size = 0;
  for (unsigned i = 0; i < ways; ++i) {
    if (reads[i].error)
      return {"read", {reads[i].error}};
    data.Size += reads[i].done;
    if (data.Size < std::min(size, (i + 1) * range))
      break;
  }
  if (::lseek(fd, static_cast<off_t>(data.Size), SEEK_SET) < 0)
    return {"read", {errno}};
  return {};
}

// Opens path for reading and tells what it is; a directory is refused, as reading one fails.
int openForReading(const char* path, int& fd, struct stat& st) {
  fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    fd = -1;
    return error;
  }
  return 0;
}

// Reads the first size bytes of the regular file fd into data, which must be empty, in ranges
// side by side.
ReadFileOutcome readInRanges(int fd, std::size_t size, unsigned ways, InputBytes& data) {
  if (!reserve(data, size + 1))
    return {"read", {ENOMEM}};
  return readRanges(fd, size, ways, data);
}

// Reads fd from its offset to its end, appending to data, whose buffer grows from first bytes
// (or twice what it holds, when it has one already) by doubling.
ReadFileOutcome readToEnd(int fd, std::size_t first, InputBytes& data) {
  std::size_t want = data.Capacity > 0 ? data.Capacity * 2 : first;
  for (;;) {
    if (data.Size == data.Capacity && !reserve(data, want))
      return {"read", {ENOMEM}};
    const ssize_t n = ::read(fd, data.Bytes + data.Size, data.Capacity - data.Size);
    if (n == 0)
      return {};
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return {"read", {errno}};
    }
    data.Size += static_cast<std::size_t>(n);
    want = data.Capacity * 2;
  }
}

// Writes all of bytes to fd.
SystemError writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return {errno};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

} // namespace

InputBytes::~InputBytes() { std::free(Bytes); }

ReadFileOutcome readWholeFile(const char* path, InputBytes& data) {
  int fd = -1;
  struct stat st {};
  if (const int error = openForReading(path, fd, st))
    return {"open", {error}};
  const bool regular = S_ISREG(st.st_mode);
  const std::size_t size = regular ? static_cast<std::size_t>(st.st_size) : 0;
  ReadFileOutcome outcome;
  const unsigned ways = std::min(usableProcessors(), 16u);
  if (regular && size >= (std::size_t{64} << 20) && ways > 1)
    outcome = readInRanges(fd, size, ways, data);
  // One byte more than a regular file's size, so that the read that finds the end needs no
  // growth; a file that grows meanwhile, or a pipe, doubles the buffer as needed.
  if (!outcome.step)
    outcome = readToEnd(fd, regular ? size + 1 : std::size_t{1} << 20, data);
  ::close(fd);
  return outcome;
}

void releaseParsedInput(InputBytes& data, std::size_t parsed) {
  // Whole huge pages only: the buffer starts on one, and splitting one costs more than it saves.
  const std::size_t end = std::min(parsed, data.Size) / hugePage * hugePage;
  if (end > data.Released) {
    ::madvise(data.Bytes + data.Released, end - data.Released, MADV_DONTNEED);
    data.Released = end;
  }
}

// Lets the record tree, about as large as the input at most, grow on huge pages. malloc serves
// the tree's small blocks from its heap, which it grows in 4 KiB pages; asking it to grow the
// heap once by the input's size and marking that range for huge pages saves most page
// faults, which on a virtual machine cost more than the parsing. Pages never touched cost
// nothing, and a tree that outgrows the range goes on in ordinary pages.
void reserveRecordHeap(std::size_t size) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (size < hugePage * 8)
    return;
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(size, INT_MAX / 2)));
  char* const before = static_cast<char*>(::sbrk(0));
  // Blocks too large for what is left of the heap, too small for a mapping of their own.
  void* blocks[16] = {};
  for (void*& block : blocks)
    if (static_cast<char*>(::sbrk(0)) == before)
      block = std::malloc(64 << 10);
  char* const after = static_cast<char*>(::sbrk(0));
  for (void* block : blocks)
    std::free(block);
  // Each thread reading a piece allocates from an arena of its own, made of heaps 64 MiB long
  // and aligned to that size. This pad makes each such heap writable in full when it is made,
  // so that once advised (adviseThreadHeap) its pages can be huge ones.
  mallopt(M_TOP_PAD, 64 << 20);
  const auto from = (reinterpret_cast<std::uintptr_t>(before) + hugePage - 1) & ~(hugePage - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(after);
  if (to > from)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)size;
#endif
}

unsigned usableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

void adviseThreadHeap(const void* block) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t heapSize = std::uintptr_t{64} << 20;
  thread_local std::uintptr_t advised = 0;
  const std::uintptr_t heap = reinterpret_cast<std::uintptr_t>(block) & ~(heapSize - 1);
  if (heap == advised)
    return;
  advised = heap;
  ::madvise(reinterpret_cast<void*>(heap), heapSize, MADV_HUGEPAGE);
#else
  (void)block;
#endif
}

SystemError createFile(const char* path, SystemFile& file) {
  const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return {errno};
  file.Handle = fd;
  return {};
}

SystemError writeFile(SystemFile file, std::string_view bytes) {
  return writeAll(static_cast<int>(file.Handle), bytes);
}

SystemError closeFile(SystemFile& file) {
  const int fd = static_cast<int>(file.Handle);
  file.Handle = -1;
  // Linux releases the descriptor even when close fails, so it is never retried.
  return {::close(fd) == 0 ? 0 : errno};
}

bool isNotFoundError(SystemError error) { return error.code == ENOENT; }

bool isAccessDeniedError(SystemError error) {
  return error.code == EACCES || error.code == EPERM || error.code == EROFS;
}

// Only Windows keeps a file from others while it is open.
bool isInUseError(SystemError) { return false; }

bool isDiskFullError(SystemError error) { return error.code == ENOSPC || error.code == EDQUOT; }

SystemError outOfMemoryError() { return {ENOMEM}; }

bool isFolder(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string permissionsAdvice() { return "ls -l shows them"; }

std::string describe(SystemError error) { return std::strerror(error.code); }

std::string localTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "0000/00/00 00:00:00";
  if (localtime_r(&now, &local))
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  return stamp;
}

// POSIX streams have no text mode.
void setBinaryStandardStreams() {}

// A terminal takes UTF-8 as it is.
SystemError writeStandardOutput(std::string_view text) { return writeAll(STDOUT_FILENO, text); }

SystemError writeStandardError(std::string_view text) { return writeAll(STDERR_FILENO, text); }

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

unsigned standardErrorColumns() {
  struct winsize size {};
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

SystemError currentDirectory(std::string& path) {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) {
      buffer.resize(std::strlen(buffer.c_str()));
      path = std::move(buffer);
      return {};
    }
    if (errno != ERANGE)
      return {errno};
    buffer.resize(buffer.size() * 2);
  }
}

std::string conversionAdvice(std::string_view encoding) {
  return "iconv -f " + std::string(encoding) + " -t UTF-8";
}

ConsoleState consoleState() { return {}; }

void waitForEnter(std::string_view prompt) {
  writeStandardOutput(prompt);
  for (char c = 0; c != '\n';) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR)
      continue;
    if (n != 1)
      break;
  }
}
