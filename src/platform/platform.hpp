#pragma once

// What the run needs from the operating system, in one place: platform_posix.cpp and
// platform_windows.cpp implement it, and CMake builds the one for the target. Nothing here
// throws; failures come back as a SystemError, and describe() words them for a person.

#include "platform/system_kind.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tbx2glossary::platform {

// A failure as the system tells it: its error code (errno on POSIX, GetLastError() on
// Windows), 0 when there was none.
struct SystemError {
  int code = 0;
  explicit operator bool() const { return code != 0; }
};

// The processors this process may run on: those of its affinity mask (taskset, a
// container's CPU set), at least 1.
unsigned usableProcessors();

// An open file of the system's: a descriptor or a handle. -1 when none is open.
struct SystemFile {
  std::intptr_t Handle = -1;
};

// Creates path (UTF-8) for reading and writing, or truncates it when it exists, in binary
// mode; a new file gets permission bits 0666 less the umask where the system has them.
SystemError createFile(const char* path, SystemFile& file);

// Writes all of bytes to file.
SystemError writeFile(SystemFile file, std::string_view bytes);

// Closes file. It is closed even when this fails, so it is never retried.
SystemError closeFile(SystemFile& file);

// The file that writing path (UTF-8) would write, as it stands before a run writes it.
struct WriteTarget {
  // path, or the file a symbolic link at path leads to (POSIX): where a file written in its
  // place goes, so that the link stays and what it leads to is written.
  std::string path;
  bool exists = false;
  // A regular file, or none yet; false for a device or a pipe, which is written into.
  bool regular = true;
  // Another file put in its place would be what it is now: false when it has other names
  // (hard links), whose other names would keep the old bytes; when it is another user's, which
  // the new file would not be (POSIX, but for root); or when it is a link the system does not
  // follow here (Windows), which would become a plain file.
  bool replaceable = true;
};

// What writing path (UTF-8) would write, checked as createFile would check it (a folder, a
// read-only file, a file another program holds open, a missing folder), but without creating,
// truncating or changing it: the error createFile would give. A missing file is no error; its
// folder is checked when a file is created beside it.
SystemError checkWriteTarget(const char* path, WriteTarget& target);

// Creates a new file beside path (UTF-8), in its folder, with a name of its own that begins with
// path's (out.txt.unfinished-...): never a file that exists. It is open for reading and writing,
// in binary mode. Where the system has permission bits, it gets those of the file at path when
// there is one (and its owner and group, as far as the system lets), else 0666 less the umask.
// created gets its name.
SystemError createBeside(const std::string& path, SystemFile& file, std::string& created);

// Puts created, a closed file beside path, in path's place at once (a rename over it): path then
// names the new file, or, when this fails, still the old one.
SystemError replaceWith(const std::string& path, const std::string& created);

// Removes the file at path (UTF-8), as far as the system lets.
void removeFile(const std::string& path);

// Has the file at path (UTF-8) removed should the run be interrupted (Ctrl+C, SIGTERM or SIGHUP
// on POSIX; Ctrl+C, Ctrl+Break or the console window closed on Windows) before it ends; an empty
// path, none. The run still ends as the interruption would end it.
void removeAtInterrupt(const std::string& path);

// The name createBeside tries for path with salt: path, ".unfinished-" and six letters or digits
// that salt picks.
std::string besideName(std::string_view path, std::uint64_t salt);

// Opens path (UTF-8) to be read in chunks, from its start, into buffers of the caller's: a
// descriptor or handle, never a mapping, so a file that shrinks or grows while it is read is
// read as far as the reads go. size gets the size the system tells now (0 when it tells none,
// as for a pipe): a hint for progress and settings, not a promise. A folder is refused.
SystemError openInput(const char* path, SystemFile& file, std::uint64_t& size);

// Reads the next bytes of the input into buffer, at most capacity of them; got is how many,
// 0 only at the end of the input (a pipe whose writer closed it included). closeFile closes
// the input.
SystemError readInput(SystemFile file, char* buffer, std::size_t capacity, std::size_t& got);

// What an error means, as far as a message tells it apart: a file that does not exist, access
// refused (permissions, a read-only file or medium), a file another program holds open without
// sharing it (Windows), a full disk, no memory.
bool isNotFoundError(SystemError error);
bool isAccessDeniedError(SystemError error);
bool isInUseError(SystemError error);
bool isDiskFullError(SystemError error);

// The error of running out of memory.
SystemError outOfMemoryError();

// Whether path (UTF-8) names a folder: a file operation on one fails, and on Windows with the
// words of a refused access.
bool isFolder(const char* path);

// The system's description of error, in UTF-8 and without a line end: "No such file or
// directory" on Linux, "The system cannot find the file specified." on Windows.
std::string describe(SystemError error);

// The local date and time as "YYYY/MM/DD hh:mm:ss".
std::string localTimestamp();

// Puts standard output and standard error in binary mode: what is written to them goes out
// byte for byte, LF never turned into CR LF.
void setBinaryStandardStreams();

// Write text (UTF-8) to standard output or standard error: to a file or a pipe as the bytes
// they are; to a Windows console as the characters they are, whatever its code page.
SystemError writeStandardOutput(std::string_view text);
SystemError writeStandardError(std::string_view text);

// text (UTF-8) as the UTF-16 a Windows console is written in: a byte that does not belong to
// a well-formed UTF-8 sequence becomes U+FFFD, as each byte of an overlong form or a
// surrogate's encoding does.
std::u16string consoleText(std::string_view text);

// Whether standard error is a terminal or console rather than a file or pipe.
bool standardErrorIsTerminal();

// The width in columns of the terminal or console window that standard error shows on; 0 when
// it cannot be told.
unsigned standardErrorColumns();

// The working directory, in UTF-8.
SystemError currentDirectory(std::string& path);

// The system built for, whose tools a message's advice names.
SystemKind systemKind();

// What tells whether the program runs in a console window of its own, as when a person
// double-clicks it in Windows' Explorer: the window would close as soon as the program ends.
struct ConsoleState {
  // Processes attached to the console, this one included; 0 when there is none. A shell that
  // started the program is attached too.
  unsigned attachedProcesses = 0;
  // Standard input reads from that console, so that a person can answer there.
  bool inputIsConsole = false;
  // The console is the terminal that wine was started from, which stays open after the
  // program, and no window of the program's own.
  bool hostTerminal = false;
};

// The console as the system tells it; on POSIX there is none (a terminal window belongs to
// the shell or program that opened it, never to this one alone).
ConsoleState consoleState();

// Whether the run ends by asking for Enter: only the program is attached to its console,
// which a person can answer in, and which is no terminal that outlives it.
bool waitsForEnterAtEnd(const ConsoleState& console);

// Shows prompt on the console and waits until Enter is pressed there (or the input ends).
void waitForEnter(std::string_view prompt);

} // namespace tbx2glossary::platform
