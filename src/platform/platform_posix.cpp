#include "platform/platform.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tbx2glossary::platform {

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

SystemError checkWriteTarget(const char* path, WriteTarget& target) {
  target = {};
  std::string at = path;
  // Symbolic links are followed as open follows them, to the file they lead to, which may not
  // exist yet; open gives up after 40.
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT)
        return {errno};
      target.path = at;
      return {};
    }
    if (S_ISLNK(st.st_mode)) {
      if (links == 40)
        return {ELOOP};
      std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
      if (n < 0)
        return {errno};
      to.resize(static_cast<std::size_t>(n));
      const std::size_t slash = at.rfind('/');
      at = to.starts_with('/') || slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
      continue;
    }
    if (S_ISDIR(st.st_mode))
      return {EISDIR};
    target.path = at;
    target.exists = true;
    target.regular = S_ISREG(st.st_mode);
    // A file of another user's, which this one may write, would become this user's.
    const uid_t user = ::geteuid();
    target.replaceable = st.st_nlink <= 1 && (st.st_uid == user || user == 0);
    break;
  }
  // A device or a pipe is opened when it is written: opening a pipe waits for its reader.
  if (!target.regular)
    return {};
  // Opened for writing, neither created nor truncated: neither its bytes nor its times change.
  const int fd = ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return {errno};
  ::close(fd);
  return {};
}

SystemError createBeside(const std::string& path, SystemFile& file, std::string& created) {
  const std::uint64_t salt =
      (static_cast<std::uint64_t>(::getpid()) << 32) ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  int fd = -1;
  std::string name;
  for (std::uint64_t attempt = 0; fd < 0; ++attempt) {
    name = besideName(path, salt + attempt);
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 99))
      return {errno};
  }
  // An existing file's bits go onto the new one at once, so that rows of a file only its owner
  // may read are never in a file others may read; root keeps another user's file theirs.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(name.c_str());
      return {error};
    }
  }
  file.Handle = fd;
  created = std::move(name);
  return {};
}

SystemError replaceWith(const std::string& path, const std::string& created) {
  return {::rename(created.c_str(), path.c_str()) == 0 ? 0 : errno};
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

namespace {

// The file an interruption removes. The signal may come on any thread, amid the name's change:
// the flag (lock-free, so a handler may read it) is off while the name is being changed.
char interruptedPath[4096];
std::atomic<bool> removesAtInterrupt{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onInterrupt(int signal) {
  if (removesAtInterrupt.load())
    ::unlink(interruptedPath);
  // The handler was reset to the default on entry: the signal ends the run once this returns.
  ::raise(signal);
}

} // namespace

void removeAtInterrupt(const std::string& path) {
  removesAtInterrupt.store(false);
  if (path.empty() || path.size() >= sizeof interruptedPath)
    return;
  std::memcpy(interruptedPath, path.c_str(), path.size() + 1);
  removesAtInterrupt.store(true);
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    // A signal ignored when the run began (nohup, a background job) stays ignored.
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
      continue;
    action = {};
    action.sa_handler = onInterrupt;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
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

SystemKind systemKind() { return SystemKind::Posix; }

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

} // namespace tbx2glossary::platform
