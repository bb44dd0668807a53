#pragma once

// What the run needs from the operating system, in one place: platform_posix.cpp and
// platform_windows.cpp implement it, and CMake builds the one for the target. Nothing here
// throws; failures come back as the system's error code (errno on POSIX, GetLastError() on
// Windows), 0 meaning success, and describeError() words them for a person.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// and the system's error code.
struct ReadFileOutcome {
  const char* step = nullptr;
  int error = 0;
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
int createFile(const char* path, SystemFile& file);

// Writes all of bytes to file.
int writeFile(SystemFile file, std::string_view bytes);

// Closes file. It is closed even when this fails, so it is never retried.
int closeFile(SystemFile& file);

// Whether error says that a file does not exist.
bool isNotFoundError(int error);

// The error code of running out of memory.
int outOfMemoryError();

// The system's description of error, in UTF-8 and without a line end: "No such file or
// directory" on Linux, "The system cannot find the file specified." on Windows.
std::string describeError(int error);

// The local date and time as "YYYY/MM/DD hh:mm:ss".
std::string localTimestamp();

// Puts standard output and standard error in binary mode: what is written to them goes out
// byte for byte, LF never turned into CR LF.
void setBinaryStandardStreams();

// Whether standard error is a terminal or console rather than a file or pipe.
bool standardErrorIsTerminal();

// The width in columns of the terminal or console window that standard error shows on; 0 when
// it cannot be told.
unsigned standardErrorColumns();

// The working directory, in UTF-8; the system's error code when it cannot be told.
int currentDirectory(std::string& path);

// Writes out what standard output holds; the system's error code when anything written to it
// since the start failed (a full disk, a closed pipe), 0 otherwise.
int flushStandardOutput();
