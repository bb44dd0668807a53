#pragma once

// What the run needs from the operating system, in one place: platform_posix.cpp and
// platform_windows.cpp implement it, and CMake builds the one for the target. Nothing here
// throws; failures come back as a SystemError, and describe() words them for a person.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A failure as the system tells it: its error code (errno on POSIX, GetLastError() on
// Windows), 0 when there was none.
struct SystemError {
  int code = 0;
  explicit operator bool() const { return code != 0; }
};

// The bytes of the input file, in memory obtained from the system so that pages of it can be
// given back while the rest is still in use. Released when it goes out of scope.
struct InputBytes {
  char* Bytes = nullptr;
  std::size_t Size = 0;
  std::size_t Capacity = 0;
  // Bytes from the start already given back to the system: they must not be read again.
  std::size_t Released = 0;

  InputBytes() = default;
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;
  ~InputBytes();
};

// The outcome of reading a file: the step that failed ("open" or "read"), null when none did,
// and the system's error.
struct ReadFileOutcome {
  const char* step = nullptr;
  SystemError error;
};

// Reads the whole file at path (UTF-8) into data, which must be empty. The buffer asks for
// huge pages where the system has them. On a failure part-way, data keeps what was read.
ReadFileOutcome readWholeFile(const char* path, InputBytes& data);

// Gives back to the system the whole pages within the first parsed bytes of data, which will
// not be looked at again; the rest of data stays as it was.
void releaseParsedInput(InputBytes& data, std::size_t parsed);

// Prepares the heap for records about as large as size in all, where the system gains from it.
void reserveRecordHeap(std::size_t size);

// The processors this process may run on: those of its affinity mask (taskset, a
// container's CPU set), at least 1.
unsigned usableProcessors();

// Called on a thread that reads a piece of the document, with a block it has lately
// allocated: marks the heap that holds it for huge pages where the system gains from it.
void adviseThreadHeap(const void* block);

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

// Where a person sees who may read or write a file and its folder, in words that fit in a
// message's parentheses: ls -l on POSIX, Explorer's Properties on Windows.
std::string permissionsAdvice();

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

// How to convert a file from encoding (a name as a document gives it, or "UTF-16") to UTF-8
// with what the system offers, in words that fit in a message's parentheses.
std::string conversionAdvice(std::string_view encoding);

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
