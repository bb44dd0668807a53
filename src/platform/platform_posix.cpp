#include "platform/platform.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

SystemError openInput(const char* path, SystemFile& file, std::uint64_t& size) {
  int fd = -1;
  struct stat st {};
  if (const int error = openForReading(path, fd, st))
    return {error};
  size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
#if defined(POSIX_FADV_SEQUENTIAL)
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  file.Handle = fd;
  return {};
}

SystemError readInput(SystemFile file, char* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(file.Handle), buffer,
                             std::min<std::size_t>(capacity, std::size_t{1} << 30));
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return {};
    }
    if (errno != EINTR)
      return {errno};
  }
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

namespace {

// name as one word of a shell command: as it is when it holds only characters the shell takes
// literally, else in single quotes.
std::string shellWord(std::string_view name) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '/';
  };
  if (!name.empty() && name.front() != '-' && std::all_of(name.begin(), name.end(), plain))
    return std::string(name);
  std::string word = "'";
  for (const char c : name)
    word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

} // namespace

std::string conversionAdvice(std::string_view encoding, std::string_view file,
                             std::string_view written, std::string_view original) {
  const std::string from = shellWord(file);
  const std::string to = shellWord(written);
  // The declaration's encoding, in single or double quotes, on the first line, where the
  // declaration stands; a file without one is left as iconv wrote it.
  return "convert it to UTF-8 and change its declaration to encoding=\"UTF-8\", keeping the "
         "original as " +
         std::string(original) + ", with this command in its folder: iconv -f " +
         shellWord(encoding) + " -t UTF-8 " + from + " > " + to +
         " && sed -i \"1s/encoding=[\\\"'][^\\\"']*[\\\"']/encoding=\\\"UTF-8\\\"/\" " + to +
         " && mv " + from + " " + shellWord(original) + " && mv " + to + " " + from;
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
