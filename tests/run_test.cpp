#include "platform/platform.hpp"
#include "scratch.hpp"
#include "system_errors.hpp"
#include "terminal_screen.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <winver.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

#ifdef _WIN32
// Starts the program in dir with args (ASCII) and the given standard handles; false when it
// could not be started.
bool startProgram(const fs::path& dir, const std::string& args, HANDLE in, HANDLE out, HANDLE err,
                  PROCESS_INFORMATION& process) {
  const fs::path program = fs::path(TBX2GLOSSARY_PATH).make_preferred();
  std::wstring command =
      L"\"" + program.wstring() + L"\" " + std::wstring(args.begin(), args.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  return CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        dir.c_str(), &startup, &process);
}

// Waits for a started program to end: its exit code.
int exitCodeOf(PROCESS_INFORMATION& process) {
  DWORD status = DWORD(-1);
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openNul(DWORD access) {
  return CreateFileW(L"NUL", access, share, &inherit, OPEN_EXISTING, 0, nullptr);
}

// Runs program in dir with standard input from NUL and standard output and error into files,
// as a console would; the exit code, or -1 when it could not be started.
int runIn(const fs::path& dir, const std::string& args, const fs::path& out, const fs::path& err) {
  const HANDLE in = openNul(GENERIC_READ);
  const HANDLE o =
      CreateFileW(out.c_str(), GENERIC_WRITE, share, &inherit, CREATE_ALWAYS, 0, nullptr);
  const HANDLE e =
      CreateFileW(err.c_str(), GENERIC_WRITE, share, &inherit, CREATE_ALWAYS, 0, nullptr);
  PROCESS_INFORMATION process{};
  const int status = startProgram(dir, args, in, o, e, process) ? exitCodeOf(process) : -1;
  for (const HANDLE h : {in, o, e})
    CloseHandle(h);
  return status;
}

// Runs program in dir with standard input and output on NUL and standard error into a pipe,
// read as the program writes it: its exit status and all it wrote there.
Outcome runWithErrorPipe(const fs::path& dir) {
  Outcome outcome;
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
    return outcome;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE in = openNul(GENERIC_READ);
  const HANDLE o = openNul(GENERIC_WRITE);
  PROCESS_INFORMATION process{};
  const bool started = startProgram(dir, "", in, o, writeEnd, process);
  // The program holds the only writing end now: the pipe ends when it does.
  CloseHandle(writeEnd);
  char buffer[4096];
  for (DWORD n = 0; started && ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0;)
    outcome.err.append(buffer, n);
  if (started)
    outcome.status = exitCodeOf(process);
  for (const HANDLE h : {in, o, readEnd})
    CloseHandle(h);
  return outcome;
}
#else
// Runs program in dir from a shell, with umask 022 and standard input from /dev/null.
int runIn(const fs::path& dir, const std::string& args, const fs::path& out, const fs::path& err) {
  const std::string cmd = "cd '" + dir.string() + "' && umask 022 && '" TBX2GLOSSARY_PATH "' " +
                          args + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

#endif

// Runs the built program the way a person does: in a directory, from a console.
class ProgramRun : public ::testing::Test {
protected:
  void SetUp() override {
    root = makeScratchDirectory("run_test");
    dir = root / "work";
    fs::create_directory(dir);
  }
  void TearDown() override { fs::remove_all(root); }

  Outcome run(const std::string& args = "") { return runAt(dir, args); }

  Outcome runAt(const fs::path& where, const std::string& args = "") {
    const int status = runIn(where, args, root / "stdout", root / "stderr");
    return {status, slurp(root / "stdout"), slurp(root / "stderr")};
  }

  fs::path root;
  fs::path dir;
};

const fs::path examples = EXAMPLES_DIR;

// The message of a log line "YYYY/MM/DD hh:mm:ss message\n", or "<not a log line>".
std::string logMessage(const std::string& line) {
  const std::string shape = "dddd/dd/dd dd:dd:dd ";
  if (line.size() <= shape.size() || line.back() != '\n' || line.find('\n') != line.size() - 1)
    return "<not a log line>";
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
      return "<not a log line>";
  return line.substr(shape.size(), line.size() - shape.size() - 1);
}

TEST_F(ProgramRun, ConvertsTheExampleAndIgnoresArguments) {
  fs::copy_file(examples / "MicrosoftTermCollection.tbx", dir / "MicrosoftTermCollection.tbx");
  const Outcome first = run();
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "Converting...\nConverted...\n");
  // One definition of the example goes over two lines.
  EXPECT_EQ(logMessage(first.err),
            "MicrosoftTermCollection.tbx: the term entry at line 198 has a line break or a tab "
            "inside a field of its row, so in out.txt that row spans several lines or has more "
            "than four fields");
  EXPECT_EQ(slurp(dir / "out.txt"), slurp(examples / "expected-out.txt"));
#ifndef _WIN32
  // A new file gets 0666 less the umask.
  EXPECT_EQ(fs::status(dir / "out.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
#endif

  const Outcome second = run("--help -o other.txt MicrosoftTermCollection.tbx");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(logMessage(second.err), logMessage(first.err));
  EXPECT_EQ(slurp(dir / "out.txt"), slurp(examples / "expected-out.txt"));
  EXPECT_FALSE(fs::exists(dir / "other.txt"));
}

// Rows that will not look like rows are told of after them, one dated line each; the run still
// succeeds and the rows are as they stand.
TEST_F(ProgramRun, WarnsOfRowsThatWillNotLookLikeRows) {
  const std::string tigSet = "<langSet><tig><term>t</term></tig></langSet>";
  const std::string tigEntry = "<termEntry>" + tigSet + tigSet + "</termEntry>\n";
  const std::string ntigSet = "<langSet><ntig><termGrp><term>a\nb</term></termGrp></ntig>"
                              "</langSet>";
  const struct {
    std::string body;
    std::vector<std::string> warnings;
    std::string rows;
  } cases[] = {
      {tigEntry + tigEntry,
       {"MicrosoftTermCollection.tbx: none of the 2 term entries has a term at "
        "langSet/ntig/termGrp/term; terms in <tig> are not read, so no row of out.txt has a "
        "source or target term"},
       "\t\t\t\n\t\t\t\n"},
      {"<termEntry>" + ntigSet + tigSet + "</termEntry>\n<termEntry>" + ntigSet + "</termEntry>\n",
       {"MicrosoftTermCollection.tbx: 2 of the 2 term entries, the first at line 2, have a line "
        "break or a tab inside a field of their rows, so in out.txt those rows span several "
        "lines or have more than four fields",
        "MicrosoftTermCollection.tbx: the term entry at line 2 holds its source or target term in "
        "<tig> rather than at langSet/ntig/termGrp/term; terms in <tig> are not read, so its row "
        "of out.txt lacks that term",
        "MicrosoftTermCollection.tbx: the term entry at line 4 has fewer than two language sets, "
        "so its row of out.txt has no target term"},
       "a\nb\t\t\t\na\nb\t\t\t\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    spit(dir / "MicrosoftTermCollection.tbx",
         "<martif><text><body>\n" + c.body + "</body></text></martif>");
    const Outcome r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Converting...\nConverted...\n");
    std::vector<std::string> warnings;
    for (size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
      warnings.push_back(logMessage(r.err.substr(at, end + 1 - at)));
    EXPECT_EQ(warnings, c.warnings) << r.err;
    EXPECT_EQ(slurp(dir / "out.txt"), c.rows);
  }
}

#ifndef _WIN32
// A terminal is a POSIX pseudo-terminal here; the console's progress is not tested under wine.

// Runs the program in dir with standard error on errFd, the other end of which is readFd, and
// returns its exit status and all it wrote there.
Outcome runWithStandardError(const fs::path& dir, int errFd, int readFd) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (chdir(dir.c_str()) != 0 || null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 ||
        dup2(errFd, 2) < 0)
      _exit(127);
    close(readFd);
    execl(TBX2GLOSSARY_PATH, TBX2GLOSSARY_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errFd);
  Outcome outcome;
  char buffer[4096];
  // A terminal's master side reports EIO once the program has closed its side.
  for (ssize_t n; (n = read(readFd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      break;
    outcome.err.append(buffer, static_cast<size_t>(n));
  }
  close(readFd);
  int raw = 0;
  if (child > 0 && waitpid(child, &raw, 0) == child && WIFEXITED(raw))
    outcome.status = WEXITSTATUS(raw);
  return outcome;
}

// A term base of at least 64 MiB shows its progress on a terminal, and leaves the terminal as
// it was; on a pipe it shows nothing.
TEST_F(ProgramRun, ShowsProgressOnATerminalOnly) {
  const std::string entry = "<termEntry><langSet><ntig><termGrp><term>term</term></termGrp></ntig>"
                            "</langSet><langSet><ntig><termGrp><term>Begriff</term></termGrp>"
                            "</ntig></langSet></termEntry>\n";
  const size_t entries = (size_t{64} << 20) / entry.size() + 1;
  {
    std::ofstream tbx(dir / "MicrosoftTermCollection.tbx", std::ios::binary);
    tbx << "<martif><text><body>\n";
    for (size_t i = 0; i < entries; ++i)
      tbx << entry;
    tbx << "</body></text></martif>\n";
  }
  const uintmax_t rowsSize = entries * std::string("term\t\t\tBegriff\n").size();

  // On a terminal 80 columns wide the line is whole; on one 24 wide it is shortened. Either way
  // it never wraps, and the terminal is left as it was.
  for (const unsigned short columns :
       {static_cast<unsigned short>(80), static_cast<unsigned short>(24)}) {
    SCOPED_TRACE(columns);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = columns;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    fs::remove(dir / "out.txt");
    const Outcome onTerminal = runWithStandardError(dir, terminal, master);
    EXPECT_EQ(onTerminal.status, 0);
    EXPECT_NE(onTerminal.err.find("% of 67 MB read"), std::string::npos) << onTerminal.err;
    if (columns < 28) { // too narrow for the speed
      EXPECT_EQ(onTerminal.err.find("MB/s"), std::string::npos) << onTerminal.err;
    }
    EXPECT_EQ(onTerminal.err.find('\n'), std::string::npos) << onTerminal.err;
    EXPECT_EQ(onTerminal.err.back(), '\r');
    const std::vector<std::string> screen = screenAfter(onTerminal.err, columns);
    ASSERT_EQ(screen.size(), 1u) << onTerminal.err;
    EXPECT_EQ(screen[0].find_first_not_of(' '), std::string::npos) << screen[0];
    EXPECT_EQ(fs::file_size(dir / "out.txt"), rowsSize);
  }

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  fs::remove(dir / "out.txt");
  const Outcome onPipe = runWithStandardError(dir, pipeEnds[1], pipeEnds[0]);
  EXPECT_EQ(onPipe.status, 0);
  EXPECT_EQ(onPipe.err, "");
  EXPECT_EQ(fs::file_size(dir / "out.txt"), rowsSize);
}

Outcome runWithErrorPipe(const fs::path& dir) {
  int ends[2];
  if (pipe(ends) != 0)
    return {};
  return runWithStandardError(dir, ends[1], ends[0]);
}
#endif

// The message for a missing term base in dir, whatever the command line says.
std::string missingInput(const fs::path& dir) {
  return "open MicrosoftTermCollection.tbx: " + describeError(noSuchFile) +
         " (the term base is read from MicrosoftTermCollection.tbx in the working directory " +
         utf8(fs::canonical(dir)) +
         "; a file name given on the command line is not read: copy or rename the term base to "
         "MicrosoftTermCollection.tbx)";
}

TEST_F(ProgramRun, AFileNamedOnTheCommandLineIsNotRead) {
  spit(dir / "myterms.tbx", slurp(examples / "MicrosoftTermCollection.tbx"));
  for (const std::string args : {"", "myterms.tbx", "-i myterms.tbx -o out.txt"}) {
    SCOPED_TRACE(args);
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Converting...\n");
    EXPECT_EQ(logMessage(r.err), missingInput(dir)) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
  }
}

// A message holds the characters of a folder's name as they are: to a pipe (or a file) as
// UTF-8 bytes, whatever a Windows console's code page would be.
TEST_F(ProgramRun, MessagesReachAPipeAsUtf8) {
  const fs::path where = dir / fs::path(u8"T\u00E9rminos de Jos\u00E9 \u20AC \U0001F600");
  fs::create_directory(where);
  const Outcome r = runWithErrorPipe(where);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(logMessage(r.err), missingInput(where)) << r.err;
  EXPECT_NE(r.err.find("T\xC3\xA9rminos de Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80; "),
            std::string::npos)
      << r.err;
}

struct FailureCase {
  const char* name;
  std::function<void(const fs::path&)> setUp;
  std::string message; // after the date and time
  std::function<void(const fs::path&)> check;
};

TEST_F(ProgramRun, FailuresAreReportedWithStatusOne) {
  const std::string entryThenBrokenEntry =
      "<martif><text><body>"
      "<termEntry><langSet><ntig><termGrp><term>a</term></termGrp></ntig></langSet></termEntry>"
      "<termEntry><langSet><ntig><termGrp><term>b</termX>";
  const auto input = [](const std::string& bytes) {
    return [bytes](const fs::path& d) { spit(d / "MicrosoftTermCollection.tbx", bytes); };
  };
  // An earlier run's glossary beside the input.
  const auto inputBesideOld = [](const std::string& bytes) {
    return [bytes](const fs::path& d) {
      spit(d / "MicrosoftTermCollection.tbx", bytes);
      spit(d / "out.txt", "old glossary");
    };
  };
  const auto outTxtHolds = [](const std::string& bytes) {
    return [bytes](const fs::path& d) { EXPECT_EQ(slurp(d / "out.txt"), bytes); };
  };
  // The reasons are the system's own words: Linux's and Windows' differ.
  const std::string missing = missingInput(dir);
  std::vector<FailureCase> cases = {
      {"missing input leaves out.txt alone", [](const fs::path& d) { spit(d / "out.txt", "keep"); },
       missing, outTxtHolds("keep")},
      {"input is a directory",
       [](const fs::path& d) { fs::create_directory(d / "MicrosoftTermCollection.tbx"); },
       "open MicrosoftTermCollection.tbx: " + describeError(folderAsFile),
       [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "out.txt")); }},
      {"out.txt is a directory",
       [&](const fs::path& d) {
         input("<martif/>")(d);
         fs::create_directory(d / "out.txt");
       },
       "open out.txt: " + describeError(folderAsFile),
       [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "out.txt")); }},
      {"a fault after the root's start tag replaces out.txt with the completed entries",
       inputBesideOld(entryThenBrokenEntry),
       "MicrosoftTermCollection.tbx:1:151: mismatched end tag </termX>: expected </term>",
       outTxtHolds("a\t\t\t\n")},
      {"a fault right after the root's start tag replaces out.txt",
       inputBesideOld("<martif a=\"1\"></x>"),
       "MicrosoftTermCollection.tbx:1:15: mismatched end tag </x>: expected </martif>",
       outTxtHolds("")},
      // Nothing of the file was read: the glossary of the last good run stays.
      {"wrong root keeps out.txt",
       inputBesideOld("<?xml version=\"1.0\"?>\n<tbx type=\"TBX-Basic\"/>"),
       "MicrosoftTermCollection.tbx:2:1: root element is <tbx>, expected <martif>: a TBX 2019 "
       "(TBX v3) document? only TBX 2008 term bases (root <martif>) are read; export the term "
       "base as TBX 2008",
       outTxtHolds("old glossary")},
      {"empty input keeps out.txt", inputBesideOld(""),
       "MicrosoftTermCollection.tbx:1:1: the file is empty: expected a term base with root "
       "element <martif>",
       outTxtHolds("old glossary")},
      {"empty input creates no out.txt", input(""),
       "MicrosoftTermCollection.tbx:1:1: the file is empty: expected a term base with root "
       "element <martif>",
       [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "out.txt")); }},
  };
#ifndef _WIN32
  // A full disk; on Windows, FullDiskIsReported.
  cases.push_back({"writing out.txt fails",
                   [&](const fs::path& d) {
                     spit(d / "MicrosoftTermCollection.tbx",
                          slurp(examples / "MicrosoftTermCollection.tbx"));
                     fs::create_symlink("/dev/full", d / "out.txt");
                   },
                   "write out.txt: " + describeError(ENOSPC), nullptr});
#endif
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directory(dir);
    c.setUp(dir);
    const Outcome r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Converting...\n");
    EXPECT_EQ(logMessage(r.err), c.message) << r.err;
    if (c.check)
      c.check(dir);
  }
}

#ifdef _WIN32
// Another program holding out.txt open without sharing it: the sharing violation is reported
// and the file left as it was.
TEST_F(ProgramRun, OutTxtHeldOpenElsewhereIsLeftAlone) {
  spit(dir / "MicrosoftTermCollection.tbx", slurp(examples / "MicrosoftTermCollection.tbx"));
  spit(dir / "out.txt", "keep");
  const HANDLE held =
      CreateFileW((dir / "out.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Outcome r = run();
  CloseHandle(held);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Converting...\n");
  EXPECT_EQ(logMessage(r.err), "open out.txt: " + describeError(ERROR_SHARING_VIOLATION)) << r.err;
  EXPECT_EQ(slurp(dir / "out.txt"), "keep");
}

// What Explorer's Properties show and what Windows reads before the program starts: the
// version resource, with the version of CMakeLists.txt, and the application manifest.
TEST(ProgramFile, CarriesItsVersionAndManifest) {
  const std::wstring program = fs::path(TBX2GLOSSARY_PATH).make_preferred().wstring();
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeW(program.c_str(), &ignored));
  ASSERT_FALSE(info.empty()) << "no version resource";
  ASSERT_TRUE(
      GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, TBX2GLOSSARY_VERSION);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 0);
  EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
  const auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
        length == 0)
      return std::string("<none>");
    const std::wstring wide(value, length - 1);
    return std::string(wide.begin(), wide.end()); // ASCII
  };
  EXPECT_EQ(text(L"ProductName"), "tbx2glossary");
  EXPECT_EQ(text(L"ProductVersion"), TBX2GLOSSARY_VERSION);
  EXPECT_EQ(text(L"FileVersion"), TBX2GLOSSARY_VERSION);
  EXPECT_EQ(text(L"OriginalFilename"), "tbx2glossary.exe");
  EXPECT_EQ(text(L"FileDescription"), "convert a TBX term base into a tab-separated glossary");
  EXPECT_EQ(text(L"LegalCopyright"), "Copyright (c) 2026 the tbx2glossary developers; MIT License");

  const HMODULE image = LoadLibraryExW(program.c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
  const std::string manifest(bytes, SizeofResource(image, found));
  FreeLibrary(image);
  for (const char* part :
       {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        "<longPathAware "
        "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) // Windows 10 and 11
    EXPECT_NE(manifest.find(part), std::string::npos) << part << "\n" << manifest;
}

// A full disk: TBX2GLOSSARY_FULL_DISK names a folder on a small, otherwise empty drive (wine
// maps a small tmpfs there in CI), which the test fills once the input is on it.
TEST_F(ProgramRun, FullDiskIsReported) {
  const char* disk = std::getenv("TBX2GLOSSARY_FULL_DISK");
  if (!disk || !*disk)
    GTEST_SKIP() << "TBX2GLOSSARY_FULL_DISK is not set";
  const fs::path work = makeScratchDirectoryIn(fs::path(disk), "run_test");
  spit(work / "MicrosoftTermCollection.tbx", slurp(examples / "MicrosoftTermCollection.tbx"));
  {
    std::ofstream filler(work / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
  }
  const Outcome r = runAt(work);
  fs::remove_all(work);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Converting...\n");
  EXPECT_EQ(logMessage(r.err), "write out.txt: " + describeError(ERROR_DISK_FULL)) << r.err;
}
#endif

// Every failure before the root's start tag has been accepted leaves out.txt as it was.
TEST_F(ProgramRun, NothingReadBeforeTheRootKeepsTheGlossary) {
  const std::string before[] = {
      "",
      std::string("\xFF\xFE<\0m\0", 6),
      std::string("\0\0\0<\0\0\0m", 8),
      "<?xml version=\"1.1\"?><martif/>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><martif/>",
      "<?xml version=\"1.0\" standalone=yes?><martif/>",
      "<!-- no root -->",
      "<html><martif/></html>",
      "<martif type=\"TBX></martif>",
      "<martif a='1' a='2'/>",
  };
  for (const std::string& bytes : before) {
    SCOPED_TRACE(bytes);
    spit(dir / "MicrosoftTermCollection.tbx", bytes);
    spit(dir / "out.txt", "old glossary");
    fs::last_write_time(dir / "out.txt", fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto written = fs::last_write_time(dir / "out.txt");
    const Outcome r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(logMessage(r.err), "<not a log line>") << r.err;
    EXPECT_EQ(slurp(dir / "out.txt"), "old glossary");
    EXPECT_EQ(fs::last_write_time(dir / "out.txt"), written);
  }
}

// How to convert a file is told in the system's own way (iconv, or Notepad on Windows).
TEST_F(ProgramRun, ConversionAdviceFitsTheSystem) {
  spit(dir / "MicrosoftTermCollection.tbx",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><martif/>");
  const Outcome r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(conversionAdvice("ISO-8859-1")), std::string::npos) << r.err;
}

#ifndef _WIN32
// Standard output that cannot be written is a failure of the run, told at its end; out.txt
// is written all the same.
TEST_F(ProgramRun, AFullStandardOutputIsReported) {
  if (!fs::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  fs::copy_file(examples / "MicrosoftTermCollection.tbx", dir / "MicrosoftTermCollection.tbx");
  EXPECT_EQ(runIn(dir, "", "/dev/full", root / "stderr"), 1);
  const std::string err = slurp(root / "stderr");
  EXPECT_EQ(logMessage(err.substr(err.rfind('\n', err.size() - 2) + 1)),
            "write standard output: " + describeError(ENOSPC));
  EXPECT_EQ(slurp(dir / "out.txt"), slurp(examples / "expected-out.txt"));
}

// The program on every processor it may run on gives what it gives on one, on a base of a
// few MiB whose open elements' names run together alike and whose faults stand where pieces
// begin.
TEST_F(ProgramRun, AllProcessorsAndOneGiveTheSame) {
  if (usableProcessors() < 2 || std::system("taskset -c 0 true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs taskset and two processors";
  // The entries stand in turns in text/a:textb:body and in texta:text/b:body, a few hundred
  // KB at a time.
  const auto base = [](const std::string& fault) {
    const std::string toSecond = "</a:textb:body></text><texta:text><b:body>";
    const std::string toFirst = "</b:body></texta:text><text><a:textb:body>";
    std::string doc = "<martif><text><a:textb:body>";
    bool second = false;
    for (int i = 0; doc.size() < (size_t{6} << 20); ++i) {
      doc += "<termEntry><langSet><ntig><termGrp><term>t" + std::to_string(i) +
             "</term></termGrp></ntig></langSet><langSet><ntig><termGrp><term>u" +
             (i == 20000 ? fault : "") + "</term></termGrp></ntig></langSet></termEntry>\n";
      if (i % 3000 == 2999) {
        doc += second ? toFirst : toSecond;
        second = !second;
      }
    }
    return doc + (second ? "</b:body></texta:text>" : "</a:textb:body></text>") + "</martif>";
  };
  for (const std::string fault : {"", "</x>", "&nbsp;", "</b:body></text>"}) {
    SCOPED_TRACE(fault);
    spit(dir / "MicrosoftTermCollection.tbx", base(fault));
    Outcome runs[2];
    std::string glossaries[2];
    for (const int one : {0, 1}) {
      const std::string cmd = "cd '" + dir.string() + "' && " + (one ? "taskset -c 0 " : "") +
                              "'" TBX2GLOSSARY_PATH "' >'" + (root / "stdout").string() + "' 2>'" +
                              (root / "stderr").string() + "' </dev/null";
      const int raw = std::system(cmd.c_str());
      runs[one] = {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(root / "stdout"),
                   slurp(root / "stderr")};
      glossaries[one] = slurp(dir / "out.txt");
    }
    EXPECT_EQ(runs[0].status, fault.empty() ? 0 : 1);
    EXPECT_EQ(runs[0].status, runs[1].status);
    EXPECT_EQ(runs[0].out, runs[1].out);
    // The log lines without their dates.
    const auto messages = [](const std::string& err) {
      std::string text;
      for (size_t begin = 0, end; begin < err.size(); begin = end + 1) {
        end = err.find('\n', begin);
        text += logMessage(err.substr(begin, end - begin + 1)) + "\n";
      }
      return text;
    };
    EXPECT_EQ(messages(runs[0].err), messages(runs[1].err));
    EXPECT_NE(messages(runs[0].err).find(fault.empty() ? "" : "MicrosoftTermCollection.tbx:"),
              std::string::npos);
    EXPECT_EQ(glossaries[0], glossaries[1]);
  }
}
#endif

} // namespace
