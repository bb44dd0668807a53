#include "platform/platform.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <iterator>

namespace tbx2glossary::platform {

namespace {

// ReadFile and WriteFile take a DWORD count: the file moves in pieces of at most 1 GiB.
constexpr DWORD mostPerCall = DWORD{1} << 30;
SystemError lastError() { return {static_cast<int>(GetLastError())}; }

// path, UTF-8, as the UTF-16 the system's calls take; false when it is not valid UTF-8.
bool widen(const char* path, std::wstring& wide) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (n <= 0)
    return false;
  wide.resize(static_cast<std::size_t>(n));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), n) != n)
    return false;
  wide.pop_back();
  return true;
}

std::string narrow(const wchar_t* text, std::size_t length) {
  if (length == 0)
    return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0)
    return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

HANDLE handleOf(SystemFile file) { return reinterpret_cast<HANDLE>(file.Handle); }

} // namespace

SystemError openInput(const char* path, SystemFile& file, std::uint64_t& size) {
  std::wstring wide;
  if (!widen(path, wide))
    return {ERROR_NO_UNICODE_TRANSLATION};
  // Others may write, truncate or delete the file meanwhile: it is read as far as reads go.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return lastError();
  LARGE_INTEGER bytes{};
  size = GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &bytes)
             ? static_cast<std::uint64_t>(bytes.QuadPart)
             : 0;
  file.Handle = reinterpret_cast<std::intptr_t>(handle);
  return {};
}

SystemError readInput(SystemFile file, char* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  DWORD read = 0;
  if (!ReadFile(handleOf(file), buffer,
                static_cast<DWORD>(std::min<std::size_t>(capacity, mostPerCall)), &read, nullptr)) {
    const DWORD error = GetLastError();
    // The writing end of a pipe was closed: the end of the input.
    return {error == ERROR_BROKEN_PIPE ? 0 : static_cast<int>(error)};
  }
  got = read;
  return {};
}

unsigned usableProcessors() {
  DWORD_PTR process = 0, system = 0;
  // A process not narrowed to some processors may run on every group's (Windows 11).
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != system) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1)
      ++count;
    return count > 0 ? count : 1;
  }
  const DWORD all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return all > 0 ? static_cast<unsigned>(all) : 1;
}

SystemError createFile(const char* path, SystemFile& file) {
  std::wstring wide;
  if (!widen(path, wide))
    return {ERROR_NO_UNICODE_TRANSLATION};
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // GetLastError() is ERROR_ALREADY_EXISTS after truncating a file: it is read on failure only.
  if (handle == INVALID_HANDLE_VALUE)
    return lastError();
  file.Handle = reinterpret_cast<std::intptr_t>(handle);
  return {};
}

SystemError checkWriteTarget(const char* path, WriteTarget& target) {
  target = {};
  target.path = path;
  std::wstring wide;
  if (!widen(path, wide))
    return {ERROR_NO_UNICODE_TRANSLATION};
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // A missing folder on the way fails as createFile would fail.
    return {error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error)};
  }
  target.exists = true;
  // CreateFileW refuses a folder, and with CREATE_ALWAYS a hidden or system file, as a refused
  // access.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) !=
      0)
    return {ERROR_ACCESS_DENIED};
  // Opened as createFile opens it, but not truncated: a read-only file, or one another program
  // holds open without sharing it, fails here as there.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return lastError();
  target.regular = GetFileType(handle) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info{};
  target.replaceable = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                       GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks <= 1;
  CloseHandle(handle);
  return {};
}

SystemError createBeside(const std::string& path, SystemFile& file, std::string& created) {
  const std::uint64_t salt = (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^
                             static_cast<std::uint64_t>(GetTickCount64());
  for (std::uint64_t attempt = 0;; ++attempt) {
    std::string name = besideName(path, salt + attempt);
    std::wstring wide;
    if (!widen(name.c_str(), wide))
      return {ERROR_NO_UNICODE_TRANSLATION};
    // Shared for deleting, so that an interruption can remove it while it is open.
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.Handle = reinterpret_cast<std::intptr_t>(handle);
      created = std::move(name);
      return {};
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 99)
      return {static_cast<int>(error)};
  }
}

SystemError replaceWith(const std::string& path, const std::string& created) {
  std::wstring to, from;
  if (!widen(path.c_str(), to) || !widen(created.c_str(), from))
    return {ERROR_NO_UNICODE_TRANSLATION};
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? SystemError{}
                                                                          : lastError();
}

void removeFile(const std::string& path) {
  std::wstring wide;
  if (widen(path.c_str(), wide))
    DeleteFileW(wide.c_str());
}

namespace {

// The file an interruption removes. The console's handler runs on a thread of its own.
wchar_t interruptedPath[32768];
std::atomic<bool> removesAtInterrupt{false};

BOOL WINAPI onInterrupt(DWORD) {
  // The file is open with FILE_SHARE_DELETE: it goes once the run ends and its handle closes.
  if (removesAtInterrupt.load())
    DeleteFileW(interruptedPath);
  return FALSE; // on to the default handler, which ends the run
}

} // namespace

void removeAtInterrupt(const std::string& path) {
  removesAtInterrupt.store(false);
  std::wstring wide;
  if (path.empty() || !widen(path.c_str(), wide) || wide.size() >= std::size(interruptedPath))
    return;
  std::wmemcpy(interruptedPath, wide.c_str(), wide.size() + 1);
  removesAtInterrupt.store(true);
  static bool installed = false;
  if (!installed)
    installed = SetConsoleCtrlHandler(onInterrupt, TRUE) != 0;
}

SystemError writeFile(SystemFile file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), mostPerCall));
    DWORD written = 0;
    if (!WriteFile(handleOf(file), bytes.data(), ask, &written, nullptr))
      return lastError();
    if (written == 0)
      return {ERROR_WRITE_FAULT};
    bytes.remove_prefix(written);
  }
  return {};
}

SystemError closeFile(SystemFile& file) {
  const HANDLE handle = handleOf(file);
  file.Handle = -1;
  return CloseHandle(handle) ? SystemError{} : lastError();
}

bool isNotFoundError(SystemError error) {
  return error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND;
}

bool isAccessDeniedError(SystemError error) {
  return error.code == ERROR_ACCESS_DENIED || error.code == ERROR_WRITE_PROTECT;
}

bool isInUseError(SystemError error) {
  return error.code == ERROR_SHARING_VIOLATION || error.code == ERROR_LOCK_VIOLATION;
}

bool isDiskFullError(SystemError error) {
  return error.code == ERROR_DISK_FULL || error.code == ERROR_HANDLE_DISK_FULL;
}

SystemError outOfMemoryError() { return {ERROR_NOT_ENOUGH_MEMORY}; }

bool isFolder(const char* path) {
  std::wstring wide;
  if (!widen(path, wide))
    return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string describe(SystemError systemError) {
  const int error = systemError.code;
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::size_t length = n;
  // The system's messages end with CR LF, some with a space before it.
  while (length > 0 &&
         (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' '))
    --length;
  std::string description = narrow(text, length);
  if (text)
    LocalFree(text);
  if (description.empty())
    description = "system error " + std::to_string(static_cast<unsigned long>(error));
  return description;
}

std::string localTimestamp() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u/%02u/%02u %02u:%02u:%02u", unsigned{now.wYear},
                unsigned{now.wMonth}, unsigned{now.wDay}, unsigned{now.wHour},
                unsigned{now.wMinute}, unsigned{now.wSecond});
  return stamp;
}

// In text mode, the C runtime would turn each LF written into CR LF.
void setBinaryStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

// Writes text to the console behind handle as UTF-16: the console shows the characters
// whatever its code page, where UTF-8 bytes would be shown in that code page.
SystemError writeConsole(HANDLE handle, std::string_view text) {
  const std::u16string units = consoleText(text);
  const std::wstring wide(units.begin(), units.end());
  std::size_t done = 0;
  while (done < wide.size()) {
    // Old consoles take at most about 64 KiB a call; a surrogate pair is never split.
    std::size_t ask = std::min<std::size_t>(wide.size() - done, 8192);
    if (done + ask < wide.size() && wide[done + ask - 1] >= 0xD800 &&
        wide[done + ask - 1] <= 0xDBFF)
      --ask;
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(ask), &written, nullptr))
      return lastError();
    if (written == 0)
      return {ERROR_WRITE_FAULT};
    done += written;
  }
  return {};
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

SystemError writeStandard(DWORD which, std::string_view text) {
  const HANDLE handle = GetStdHandle(which);
  if (isConsole(handle))
    return writeConsole(handle, text);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
    return {ERROR_INVALID_HANDLE};
  return writeFile({reinterpret_cast<std::intptr_t>(handle)}, text);
}

} // namespace

SystemError writeStandardOutput(std::string_view text) {
  return writeStandard(STD_OUTPUT_HANDLE, text);
}

SystemError writeStandardError(std::string_view text) {
  return writeStandard(STD_ERROR_HANDLE, text);
}

bool standardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// The visible window's width: the screen buffer may be wider, but what goes past the window
// is out of sight.
unsigned standardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
    return 0;
  return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
}

SystemError currentDirectory(std::string& path) {
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
    if (n == 0)
      return lastError();
    if (n < wide.size()) {
      path = narrow(wide.data(), n);
      return {};
    }
    wide.resize(n);
  }
}

SystemKind systemKind() { return SystemKind::Windows; }

ConsoleState consoleState() {
  ConsoleState console;
  DWORD processes[4];
  console.attachedProcesses = GetConsoleProcessList(processes, 4);
  console.inputIsConsole = isConsole(GetStdHandle(STD_INPUT_HANDLE));
  // wine bridges its console to the terminal it was started from, with a window that is never
  // shown; wine's own console windows, like Windows' consoles, are shown. wine is known by the
  // function its ntdll adds; user32, which tells whether a window is shown, is loaded there
  // only, so that on Windows the program needs nothing beyond kernel32.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll && GetProcAddress(ntdll, "wine_get_version")) {
    using IsWindowVisibleCall = BOOL(WINAPI*)(HWND);
    const HMODULE user32 = LoadLibraryW(L"user32.dll");
    const auto isWindowVisible = reinterpret_cast<IsWindowVisibleCall>(
        reinterpret_cast<void*>(user32 ? GetProcAddress(user32, "IsWindowVisible") : nullptr));
    const HWND window = GetConsoleWindow();
    console.hostTerminal = !window || !isWindowVisible || !isWindowVisible(window);
  }
  return console;
}

void waitForEnter(std::string_view prompt) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (output != INVALID_HANDLE_VALUE) {
    writeConsole(output, prompt);
    CloseHandle(output);
  }
  // Keys pressed while the term base was read must not answer the question before it is shown.
  FlushConsoleInputBuffer(input);
  // The console's line input returns once Enter is pressed.
  wchar_t line[256];
  DWORD read = 0;
  while (ReadConsoleW(input, line, 256, &read, nullptr) && read > 0) {
    if (std::wmemchr(line, L'\n', read) || std::wmemchr(line, L'\r', read))
      break;
  }
}

} // namespace tbx2glossary::platform
