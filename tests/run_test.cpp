#include "big_documents.hpp"
#include "corpus.hpp"
#include "platform/platform.hpp"
#include "reading/reading.hpp"
#include "scratch.hpp"
#include "system_errors.hpp"
#include "termbase/glossary.hpp"
#include "terminal_screen.hpp"
#include "words/advice.hpp"
#include "words/next_step.hpp"
#include "words/numbers.hpp"
#include "words/warnings.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <winver.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;
using namespace tbx2glossary::platform;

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

// The message for a missing term base in dir, whatever the command line says.
std::string missingInput(const fs::path& dir) {
  return "open MicrosoftTermCollection.tbx: " + describe({noSuchFile}) +
         " (the term base is read from MicrosoftTermCollection.tbx in the working directory " +
         utf8(fs::canonical(dir)) +
         "; a file name given on the command line is not read: copy or rename the term base to "
         "MicrosoftTermCollection.tbx)";
}

// The messages of the log lines in err, in order.
std::vector<std::string> logMessages(const std::string& err) {
  std::vector<std::string> messages;
  for (size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
    messages.push_back(logMessage(err.substr(at, end + 1 - at)));
  if (!err.empty() && err.back() != '\n')
    messages.push_back("<not a log line>");
  return messages;
}

// The names in dir besides the term base and out.txt: the file a run writes beside out.txt is
// gone once it ends, whatever became of the run.
std::vector<std::string> strayFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    if (const std::string name = entry.path().filename().string();
        name != "MicrosoftTermCollection.tbx" && name != "out.txt")
      names.push_back(name);
  return names;
}

const std::vector<std::string> none;

// What a warning about terms in <tig> ends with: where to find how to have them read.
const std::string tigRewrite =
    "; \"Terms in <tig>\" in the README shows a one-line rewrite that has them read";

const std::string argumentsNotice =
    "command-line arguments are not read: the program converts MicrosoftTermCollection.tbx in "
    "the working directory to out.txt, as it does without them";

TEST_F(ProgramRun, ConvertsTheExampleAndIgnoresArguments) {
  fs::copy_file(examples / "MicrosoftTermCollection.tbx", dir / "MicrosoftTermCollection.tbx");
  const Outcome first = run();
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "Converting...\nConverted...\n");
  // One definition of the example goes over two lines, and its target terms are in many
  // languages.
  const std::vector<std::string> warnings{
      "MicrosoftTermCollection.tbx: the term entry at line 198 has a line break or a tab inside a "
      "field of its row, so in out.txt that row spans several lines or has more than four fields",
      "MicrosoftTermCollection.tbx: 12 of the 14 term entries, the first at line 35, have their "
      "target terms in a language other than de-DE, that of the first target term: the target "
      "terms of out.txt (from each term entry's second language set) are in 11 languages, de-DE "
      "in 2 term entries, ja-JP in 2, ar-SA in 2, ru-RU in 1, el-GR in 1 and 6 more"};
  EXPECT_EQ(logMessages(first.err), warnings);
  EXPECT_EQ(slurp(dir / "out.txt"), slurp(examples / "expected-out.txt"));
#ifndef _WIN32
  // A new file gets 0666 less the umask.
  EXPECT_EQ(fs::status(dir / "out.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
#endif

  // Arguments change nothing but a notice before the rest.
  const Outcome second = run("--help -o other.txt MicrosoftTermCollection.tbx");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(logMessages(second.err),
            (std::vector<std::string>{argumentsNotice, warnings[0], warnings[1]}));
  EXPECT_EQ(slurp(dir / "out.txt"), slurp(examples / "expected-out.txt"));
  EXPECT_FALSE(fs::exists(dir / "other.txt"));
  EXPECT_EQ(strayFiles(dir), none);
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
        "source or target term" +
        tigRewrite},
       "\t\t\t\n\t\t\t\n"},
      {"<termEntry>" + ntigSet + tigSet + "</termEntry>\n<termEntry>" + ntigSet + "</termEntry>\n",
       {"MicrosoftTermCollection.tbx: 2 of the 2 term entries, the first at line 2, have a line "
        "break or a tab inside a field of their rows, so in out.txt those rows span several "
        "lines or have more than four fields",
        "MicrosoftTermCollection.tbx: the term entry at line 2 holds its source or target term in "
        "<tig> rather than at langSet/ntig/termGrp/term; terms in <tig> are not read, so its row "
        "of out.txt lacks that term" +
            tigRewrite,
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

// On a terminal narrower than a message, the message breaks between words into lines that
// fit; to a pipe it stays one line.
TEST_F(ProgramRun, MessagesWrapOnANarrowTerminal) {
  constexpr unsigned short columns = 50;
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
  // The term base is missing: the message is long, its words short.
  const Outcome onTerminal = runWithStandardError(dir, terminal, master);
  EXPECT_EQ(onTerminal.status, 1);
  const std::vector<std::string> screen = screenAfter(onTerminal.err, columns);
  ASSERT_GT(screen.size(), 3u) << onTerminal.err;
  std::string joined;
  for (const std::string& line : screen) {
    EXPECT_LT(line.size(), size_t{columns}) << line;
    if (!line.empty())
      joined += (joined.empty() ? "" : " ") + line;
  }
  // The date and time of the two runs may differ.
  EXPECT_EQ(logMessage(joined + "\n"), missingInput(dir)) << onTerminal.err;

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const Outcome onPipe = runWithStandardError(dir, pipeEnds[1], pipeEnds[0]);
  EXPECT_EQ(logMessage(onPipe.err), missingInput(dir)) << onPipe.err;
}

// The line of README.md that begins with start and holds part; empty when there is none.
std::string readmeLine(const std::string& start, const std::string& part) {
  std::ifstream readme(README_PATH);
  for (std::string line; std::getline(readme, line);)
    if (line.starts_with(start) && line.find(part) != std::string::npos)
      return line;
  return {};
}

// The README's one-line rewrites of <tig> into <ntig><termGrp>, tried on each term base of
// the corpus whose terms stand in <tig>: afterwards no warning tells of terms in <tig>, and
// the rows hold the terms.
TEST_F(ProgramRun, TheReadmesTigRewriteHasTheTermsRead) {
  const std::vector<fs::path> bases = corpusTermBases();
  if (bases.empty())
    GTEST_SKIP() << noCorpus;
  const std::string sed = readmeLine("sed -E 's#<tig", "termGrp");
  ASSERT_FALSE(sed.empty()) << "no sed line for <tig> in README.md";
  const std::string powershell = readmeLine("$f = ", "<tig");
  ASSERT_FALSE(powershell.empty()) << "no PowerShell line for <tig> in README.md";
  std::vector<std::string> rewrites = {sed};
  if (std::system("command -v pwsh >/dev/null 2>&1") == 0) {
    spit(root / "rewrite.ps1", powershell + "\n");
    rewrites.push_back("pwsh -NoProfile -File '" + (root / "rewrite.ps1").string() + "'");
  } else {
    std::printf("pwsh is not installed: the PowerShell line is not tried\n");
  }
  const auto tigWarning = [](const std::string& err) {
    return err.find("in <tig>") != std::string::npos;
  };
  size_t tigBases = 0;
  for (const fs::path& base : bases) {
    SCOPED_TRACE(base.filename().string());
    fs::copy_file(base, dir / "MicrosoftTermCollection.tbx", fs::copy_options::overwrite_existing);
    const Outcome before = run();
    if (before.status != 0 || !tigWarning(before.err))
      continue;
    ++tigBases;
    for (const std::string& rewrite : rewrites) {
      SCOPED_TRACE(rewrite);
      fs::copy_file(base, dir / "MicrosoftTermCollection.tbx",
                    fs::copy_options::overwrite_existing);
      ASSERT_EQ(std::system(("cd '" + dir.string() + "' && " + rewrite).c_str()), 0);
      const Outcome after = run();
      EXPECT_EQ(after.status, 0);
      EXPECT_FALSE(tigWarning(after.err)) << after.err;
      const std::string rows = slurp(dir / "out.txt");
      EXPECT_FALSE(rows.empty() || rows.starts_with("\t\t\t")) << rows.substr(0, 200);
    }
  }
  std::printf("the rewrite was tried on %zu term bases with terms in <tig>\n", tigBases);
  EXPECT_GT(tigBases, 0u) << "no term base of the corpus keeps its terms in <tig>";
}

// Each rewrite the program and the README suggest, pasted into a shell in the term base's
// folder: the term base then converts, and the original stays beside it, byte for byte.
TEST_F(ProgramRun, SuggestedRewritesKeepTheOriginalAndConvert) {
  const std::string entry = "<termEntry><langSet><ntig><termGrp><term>caf\xE9</term></termGrp>"
                            "</ntig></langSet><langSet><ntig><termGrp><term>coffee</term>"
                            "</termGrp></ntig></langSet></termEntry>";
  const std::string latin1 = "<martif><text><body>" + entry + "</body></text></martif>\n";
  const std::string declared = "<?xml version=\"1.0\" encoding='ISO-8859-1'?>\n" + latin1;
  const std::string tig = "<martif><text><body><termEntry><langSet><tig><term>a</term></tig>"
                          "</langSet><langSet>\n<tig xml:id=\"t2\"><term>b</term></tig></langSet>"
                          "</termEntry></body></text></martif>";
  // UTF-16 with its byte-order mark, from ASCII.
  std::string wide = "\xFF\xFE";
  for (const char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + tig)
    (wide += c) += '\0';
  const std::string readmeIconv = readmeLine("iconv -f ISO-8859-1 ", ".new.tbx");
  ASSERT_FALSE(readmeIconv.empty()) << "no iconv line in README.md";
  const std::string readmeSed = readmeLine("sed -E 's#<tig", ".new.tbx");
  ASSERT_FALSE(readmeSed.empty()) << "no sed line for <tig> in README.md";
  const std::string advised = "with this command in its folder: ";
  const struct {
    const char* name;
    std::string bytes;
    std::string command; // empty: the one the message gives
    std::string rows;
  } cases[] = {
      {"declared ISO-8859-1", declared, "", "caf\xC3\xA9\t\t\tcoffee\n"},
      {"Windows-1252 without a declaration", latin1, "", "caf\xC3\xA9\t\t\tcoffee\n"},
      {"UTF-16", wide, "", "\t\t\t\n"},
      {"the README's iconv line", declared, readmeIconv, "caf\xC3\xA9\t\t\tcoffee\n"},
      {"the README's <tig> rewrite", tig, readmeSed, "a\t\t\tb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directory(dir);
    spit(dir / "MicrosoftTermCollection.tbx", c.bytes);
    std::string command = c.command;
    if (command.empty()) {
      const Outcome before = run();
      EXPECT_EQ(before.status, 1);
      const size_t at = before.err.find(advised);
      ASSERT_NE(at, std::string::npos) << before.err;
      command = before.err.substr(at + advised.size());
      command.resize(command.find('\n'));
    }
    SCOPED_TRACE(command);
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && " + command).c_str()), 0);
    const Outcome after = run();
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(slurp(dir / "out.txt"), c.rows);
    EXPECT_EQ(slurp(dir / "MicrosoftTermCollection.old.tbx"), c.bytes);
    EXPECT_FALSE(fs::exists(dir / "MicrosoftTermCollection.new.tbx"));
  }
  // A conversion that fails leaves the term base where it was.
  fs::remove_all(dir);
  fs::create_directory(dir);
  spit(dir / "MicrosoftTermCollection.tbx", declared);
  std::string failing = readmeIconv;
  failing.replace(failing.find("ISO-8859-1"), 10, "NO-SUCH-ENCODING");
  EXPECT_NE(std::system(("cd '" + dir.string() + "' && " + failing + " 2>/dev/null").c_str()), 0);
  EXPECT_EQ(slurp(dir / "MicrosoftTermCollection.tbx"), declared);
}

Outcome runWithErrorPipe(const fs::path& dir) {
  int ends[2];
  if (pipe(ends) != 0)
    return {};
  return runWithStandardError(dir, ends[1], ends[0]);
}
#endif

// The message for a disk that fills up while out.txt is written: a new file beside it, dropped,
// or (into a device) out.txt itself.
std::string fullDisk(int error, bool beside) {
  return "write out.txt: " + describe({error}) + ": " +
         (beside ? "the previous out.txt, if any, is kept"
                 : "out.txt holds only the rows written before this failure") +
         "; the disk is full: free some space and run again";
}

// Arguments are told of in one line first, with or without a term base; without them, no
// such line.
TEST_F(ProgramRun, AFileNamedOnTheCommandLineIsNotRead) {
  spit(dir / "myterms.tbx", slurp(examples / "MicrosoftTermCollection.tbx"));
  for (const std::string args : {"", "myterms.tbx", "-i myterms.tbx -o out.txt"}) {
    SCOPED_TRACE(args);
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Converting...\n");
    std::vector<std::string> expected = {missingInput(dir)};
    if (!args.empty())
      expected.insert(expected.begin(), argumentsNotice);
    EXPECT_EQ(logMessages(r.err), expected) << r.err;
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

// Whether path can be opened for writing: a read-only file can, by root.
bool writable(const fs::path& path) {
  std::ofstream probe(path, std::ios::binary | std::ios::app);
  return probe.is_open();
}

// Each kind of failure, on every system: its message says what is wrong, what out.txt holds
// now, the likely cause and what to do.
TEST_F(ProgramRun, FailuresAreReportedWithStatusOne) {
  const std::string firstEntry =
      "<martif><text><body>"
      "<termEntry><langSet><ntig><termGrp><term>a</term></termGrp></ntig></langSet><langSet/>"
      "</termEntry>";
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
  const std::string oneRow = "; out.txt now holds only the 1 row of the term entry before this "
                             "point; ";
  const std::string noRow = "; out.txt is now empty: no term entry ends before this point; ";
  const std::string mend = "mend the term base there, or export it again";
  const std::string cutShort =
      "the file may be incomplete (a download or a copy cut short): get it again";
  // The system's own words stand beside ours: Linux's and Windows' differ.
  std::vector<FailureCase> cases = {
      {"missing input leaves out.txt alone", [](const fs::path& d) { spit(d / "out.txt", "keep"); },
       missingInput(dir), outTxtHolds("keep")},
      {"input is a folder",
       [](const fs::path& d) { fs::create_directory(d / "MicrosoftTermCollection.tbx"); },
       "open MicrosoftTermCollection.tbx: this is a folder, not a file: rename or move the "
       "folder, and put the term base in its place as a file of that name",
       [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "out.txt")); }},
      {"out.txt is a folder",
       [&](const fs::path& d) {
         input("<martif/>")(d);
         fs::create_directory(d / "out.txt");
       },
       "open out.txt: this is a folder, not a file: rename or move the folder out.txt, then run "
       "again",
       [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "out.txt")); }},
      {"a fault after the root's start tag replaces out.txt with the completed entries",
       inputBesideOld(firstEntry + "<termEntry><langSet><ntig><termGrp><term>b</termX>"),
       "MicrosoftTermCollection.tbx:1:161: mismatched end tag </termX>: expected </term>" + oneRow +
           mend,
       outTxtHolds("a\t\t\t\n")},
      {"a fault right after the root's start tag empties out.txt",
       inputBesideOld("<martif a=\"1\"></x>"),
       "MicrosoftTermCollection.tbx:1:15: mismatched end tag </x>: expected </martif>" + noRow +
           mend,
       outTxtHolds("")},
      {"a document cut short", inputBesideOld(firstEntry + "\n<termEntry><langSet>"),
       "MicrosoftTermCollection.tbx:2:21: the document ends before the end tag </langSet>" +
           oneRow + cutShort,
       outTxtHolds("a\t\t\t\n")},
      {"Windows-1252 without a declaration",
       input("<martif><text><body><termEntry><langSet><ntig><termGrp><term>caf\xE9</term>"),
       "MicrosoftTermCollection.tbx:1:65: invalid UTF-8 byte sequence: the file must be UTF-8" +
           noRow + "the file was probably saved in a legacy encoding such as Windows-1252: " +
           conversionWords(systemKind(), "WINDOWS-1252", "MicrosoftTermCollection.tbx"),
       outTxtHolds("")},
      // Nothing of the file was read: the glossary of the last good run stays.
      {"wrong root keeps out.txt",
       inputBesideOld("<?xml version=\"1.0\"?>\n<tbx type=\"TBX-Basic\"/>"),
       "MicrosoftTermCollection.tbx:2:1: root element is <tbx>, expected <martif>: a TBX 2019 "
       "(TBX v3) document? only TBX 2008 term bases (root <martif>) are read; export the term "
       "base as TBX 2008",
       outTxtHolds("old glossary")},
      {"a root start tag cut short keeps out.txt", inputBesideOld("<martif type=\"TBX"),
       "MicrosoftTermCollection.tbx:1:1: the document ends inside unfinished markup; " + cutShort,
       outTxtHolds("old glossary")},
      {"empty input creates no out.txt", input(""),
       "MicrosoftTermCollection.tbx:1:1: the file is empty (0 bytes); expected a term base with "
       "root element <martif>; a copy or a download that did not finish, or a rewrite whose "
       "output went into the file it read, leaves a file empty: take the term base again from "
       "where it came (a rewrite as this program and its README advise keeps the original as "
       "MicrosoftTermCollection.old.tbx)",
       [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "out.txt")); }},
  };
  // A read-only out.txt, which root may write all the same.
  const std::string readOnlyMessage =
      "open out.txt: " + describe({accessDenied}) +
      ": the previous out.txt, if any, is kept; check that out.txt is not read-only and that you "
      "may write in its folder (" +
      std::string(permissionsWords(systemKind())) + "), or run in a folder of your own";
  bool refused = false;
  {
    const fs::path probe = root / "read-only";
    spit(probe, "");
    fs::permissions(probe,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    refused = !writable(probe);
    fs::permissions(probe, fs::perms::owner_write, fs::perm_options::add);
    if (refused)
      cases.push_back({"out.txt is read-only",
                       [](const fs::path& d) {
                         spit(d / "MicrosoftTermCollection.tbx", "<martif/>");
                         spit(d / "out.txt", "old glossary");
                         fs::permissions(d / "out.txt",
                                         fs::perms::owner_write | fs::perms::group_write |
                                             fs::perms::others_write,
                                         fs::perm_options::remove);
                       },
                       readOnlyMessage,
                       [](const fs::path& d) {
                         fs::permissions(d / "out.txt", fs::perms::owner_write,
                                         fs::perm_options::add);
                         EXPECT_EQ(slurp(d / "out.txt"), "old glossary");
                       }});
    else
      std::printf("this user writes to a read-only out.txt: the case runs as nobody, or not\n");
  }
#ifndef _WIN32
  // A full disk; on Windows, FullDiskIsReported.
  cases.push_back({"writing out.txt fails",
                   [&](const fs::path& d) {
                     spit(d / "MicrosoftTermCollection.tbx",
                          slurp(examples / "MicrosoftTermCollection.tbx"));
                     fs::create_symlink("/dev/full", d / "out.txt");
                   },
                   fullDisk(ENOSPC, false), nullptr});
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
    EXPECT_EQ(strayFiles(dir), none);
  }
#ifndef _WIN32
  // Root writes to a read-only file: the program then runs as nobody, where setpriv can.
  if (!refused && geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") == 0) {
    SCOPED_TRACE("out.txt is read-only, as nobody");
    fs::remove_all(dir);
    fs::create_directory(dir);
    spit(dir / "MicrosoftTermCollection.tbx", "<martif/>");
    spit(dir / "out.txt", "old glossary");
    fs::permissions(dir / "out.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string cmd = "cd '" + dir.string() +
                            "' && setpriv --reuid=65534 --regid=65534 --clear-groups '" +
                            TBX2GLOSSARY_PATH "' >'" + (root / "stdout").string() + "' 2>'" +
                            (root / "stderr").string() + "' </dev/null";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    EXPECT_EQ(logMessage(slurp(root / "stderr")), readOnlyMessage);
    EXPECT_EQ(slurp(dir / "out.txt"), "old glossary");
  }
#endif
}

// A failure part-way through the document says how many rows out.txt now holds, those of the
// entries before it, whether the document was read in one pass or in pieces.
TEST_F(ProgramRun, APartialGlossaryIsCountedInOnePassAndInPieces) {
  const std::string entry = "<termEntry><langSet><ntig><termGrp><term>term</term></termGrp></ntig>"
                            "</langSet><langSet><ntig><termGrp><term>Begriff</term></termGrp>"
                            "</ntig></langSet></termEntry>\n";
  // An entry whose definition spreads its row over three lines, among them.
  const std::string spread = "<termEntry><langSet><descripGrp><descrip>one\ntwo\nthree</descrip>"
                             "</descripGrp><ntig><termGrp><term>term</term></termGrp></ntig>"
                             "</langSet><langSet/></termEntry>\n";
  // A few entries are read in one pass; 60,000 (over 9 MB) in pieces.
  for (const size_t entries : {size_t{3}, size_t{60000}}) {
    SCOPED_TRACE(entries);
    std::string doc = "<martif><text><body>\n";
    std::string rows;
    for (size_t i = 0; i < entries; ++i) {
      doc += i == 1 ? spread : entry;
      rows += i == 1 ? "term\t\tone\ntwo\nthree\t\n" : "term\t\t\tBegriff\n";
    }
    doc += "<termEntry><langSet></termEntry>\n</body></text></martif>\n";
    spit(dir / "MicrosoftTermCollection.tbx", doc);
    spit(dir / "out.txt", "old glossary");
    // The glossary's permission bits stay its own.
    fs::permissions(dir / "out.txt", fs::perms::owner_read | fs::perms::owner_write);
    const fs::perms mode = fs::status(dir / "out.txt").permissions();
    const Outcome r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(fs::status(dir / "out.txt").permissions(), mode);
    EXPECT_EQ(strayFiles(dir), none);
    // The failure, then the warning about the rows kept, as after a run that succeeds.
    const size_t second = r.err.find('\n') + 1;
    EXPECT_EQ(logMessage(r.err.substr(0, second)),
              "MicrosoftTermCollection.tbx:" + std::to_string(entries + 4) +
                  ":21: mismatched end tag </termEntry>: expected </langSet>; out.txt now holds "
                  "only the " +
                  countInWords(entries) + " rows of the term entries before this point (" +
                  countInWords(entries + 2) +
                  " lines: line breaks inside fields spread rows over several lines); mend the "
                  "term base there, or export it again");
    EXPECT_EQ(logMessage(r.err.substr(second)),
              "MicrosoftTermCollection.tbx: the term entry at line 3 has a line break or a tab "
              "inside a field of its row, so in out.txt that row spans several lines or has more "
              "than four fields");
    EXPECT_EQ(slurp(dir / "out.txt"), rows);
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
  EXPECT_EQ(logMessage(r.err), "open out.txt: " + describe({ERROR_SHARING_VIOLATION}) +
                                   ": the previous out.txt, if any, is kept; another program "
                                   "holds it open (a spreadsheet?): close it there and run again")
      << r.err;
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
  EXPECT_EQ(logMessage(r.err), fullDisk(ERROR_DISK_FULL, true)) << r.err;
  EXPECT_FALSE(fs::exists(work / "out.txt"));
}
#endif

// Term bases of tens of MB, read on every processor and written as they are read, give the
// rows one pass gives: all of them, or those before the fault.
TEST_F(ProgramRun, ABigBaseGivesTheRowsOfOnePass) {
  using big_documents::Family;
  // Seeds whose rows come to megabytes; the fault of the second stands after 6 MB of them.
  const std::pair<Family, std::uint64_t> documents[] = {{Family::Realistic, 11},
                                                        {Family::Faults, 39}};
  for (const auto& [family, seed] : documents) {
    const big_documents::DocumentPlan plan{family, seed, size_t{30} << 20, size_t{1} << 20};
    SCOPED_TRACE(big_documents::describe(plan));
    const std::string doc = big_documents::makeDocument(plan);
    Martif martif;
    const ReadOutcome read = readOnePass(doc, martif, {});
    std::string rows;
    for (const TermEntry& entry : martif.MartifText.MartifBody.TermEntries)
      appendRow(rows, entry);
    ASSERT_GT(rows.size(), size_t{1} << 20);
    spit(dir / "MicrosoftTermCollection.tbx", doc);
    spit(dir / "out.txt", "old glossary");
    const Outcome r = run();
    EXPECT_EQ(r.status, read.ok() ? 0 : 1) << r.err;
    EXPECT_TRUE(slurp(dir / "out.txt") == rows) << "out.txt differs from one pass's rows";
    EXPECT_EQ(strayFiles(dir), none);
  }
}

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
    fs::permissions(dir / "out.txt", fs::perms::owner_read | fs::perms::owner_write);
    const fs::perms mode = fs::status(dir / "out.txt").permissions();
    fs::last_write_time(dir / "out.txt", fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto written = fs::last_write_time(dir / "out.txt");
    const Outcome r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(logMessage(r.err), "<not a log line>") << r.err;
    EXPECT_EQ(slurp(dir / "out.txt"), "old glossary");
    EXPECT_EQ(fs::last_write_time(dir / "out.txt"), written);
    EXPECT_EQ(fs::status(dir / "out.txt").permissions(), mode);
    EXPECT_EQ(strayFiles(dir), none);
  }
}

// How to convert a file is told in the system's own way (iconv, or Notepad on Windows).
TEST_F(ProgramRun, ConversionAdviceFitsTheSystem) {
  spit(dir / "MicrosoftTermCollection.tbx",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><martif/>");
  const Outcome r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(conversionWords(systemKind(), "ISO-8859-1", "MicrosoftTermCollection.tbx")),
            std::string::npos)
      << r.err;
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
            "write standard output: " + describe({ENOSPC}));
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

// An existing glossary stays what it was but for its rows: its permission bits, a symbolic link
// and the file it leads to, a second name (hard link), which writing into keeps.
TEST_F(ProgramRun, AnExistingGlossaryKeepsItsModeAndLinks) {
  fs::copy_file(examples / "MicrosoftTermCollection.tbx", dir / "MicrosoftTermCollection.tbx");
  const std::string rows = slurp(examples / "expected-out.txt");
  const fs::path elsewhere = root / "elsewhere";
  const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
  const fs::perms umasked = own | fs::perms::group_read | fs::perms::others_read;
  const struct {
    const char* name;
    std::function<void()> setUp;
    fs::path written; // where the rows go
    fs::perms mode;
  } cases[] = {
      {"a glossary only its owner may read",
       [&] {
         spit(dir / "out.txt", "old");
         fs::permissions(dir / "out.txt", own);
       },
       dir / "out.txt", own},
      {"a link to a glossary in another folder",
       [&] {
         spit(elsewhere / "glossary.txt", "old");
         fs::permissions(elsewhere / "glossary.txt", own | fs::perms::group_read);
         fs::create_symlink("../elsewhere/glossary.txt", dir / "out.txt");
       },
       elsewhere / "glossary.txt", own | fs::perms::group_read},
      {"a link to a file not there yet",
       [&] { fs::create_symlink(elsewhere / "new.txt", dir / "out.txt"); }, elsewhere / "new.txt",
       umasked},
      {"a glossary with a second name",
       [&] {
         spit(dir / "out.txt", "old");
         fs::permissions(dir / "out.txt", own);
         fs::create_hard_link(dir / "out.txt", elsewhere / "second name");
       },
       elsewhere / "second name", own},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "out.txt");
    fs::remove_all(elsewhere);
    fs::create_directory(elsewhere);
    c.setUp();
    const bool link = fs::is_symlink(dir / "out.txt");
    const Outcome r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::is_symlink(dir / "out.txt"), link);
    EXPECT_EQ(slurp(dir / "out.txt"), rows);
    EXPECT_EQ(slurp(c.written), rows);
    EXPECT_EQ(fs::status(c.written).permissions(), c.mode);
    EXPECT_EQ(strayFiles(dir), none);
    for (const fs::directory_entry& entry : fs::directory_iterator(elsewhere))
      EXPECT_EQ(entry.path().filename().string().find(".unfinished-"), std::string::npos);
  }
}

// A glossary this user may write where a new file in its place would not be what it is, in a
// folder where they may make no new file or of another user's, is written into, as before. As
// root, the program runs as nobody, to whom the scratch folder is closed; another user's file
// needs root.
TEST_F(ProgramRun, AGlossaryThatCannotBeReplacedIsWrittenInto) {
  std::string as;
  if (geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "root, and no setpriv to run as nobody";
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const fs::perms writes =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  for (const bool anotherUsers : {false, true}) {
    SCOPED_TRACE(anotherUsers ? "another user's file" : "a folder closed to new files");
    if (anotherUsers && as.empty())
      continue;
    fs::copy_file(examples / "MicrosoftTermCollection.tbx", dir / "MicrosoftTermCollection.tbx",
                  fs::copy_options::overwrite_existing);
    spit(dir / "out.txt", "old glossary");
    // Anyone may write it; root's, when the program runs as nobody.
    fs::permissions(dir / "out.txt", writes | fs::perms::owner_read | fs::perms::group_read |
                                         fs::perms::others_read);
    fs::permissions(dir, writes, anotherUsers ? fs::perm_options::add : fs::perm_options::remove);
    struct stat before {};
    ASSERT_EQ(stat((dir / "out.txt").c_str(), &before), 0);
    const int raw =
        std::system(("cd '" + dir.string() + "' && " + as + "'" TBX2GLOSSARY_PATH "' >'" +
                     (root / "stdout").string() + "' 2>/dev/null </dev/null")
                        .c_str());
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    EXPECT_EQ(slurp(dir / "out.txt"), slurp(examples / "expected-out.txt"));
    struct stat after {};
    ASSERT_EQ(stat((dir / "out.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(strayFiles(dir), none);
  }
}

// Memory that runs out after rows were written leaves out.txt as it was: the program runs with
// its address space bounded, on a term base whose rows come before a term far too large for it.
TEST_F(ProgramRun, MemoryRunningOutAfterRowsLeavesOutTxt) {
  const std::string limit = "ulimit -v 120000 && ";
  fs::copy_file(examples / "MicrosoftTermCollection.tbx", dir / "MicrosoftTermCollection.tbx");
  // A program built with sanitizers, say, does not start in that much.
  if (runIn(dir, "", root / "stdout", root / "stderr") != 0 ||
      std::system(("cd '" + dir.string() + "' && " + limit +
                   "'" TBX2GLOSSARY_PATH "' >/dev/null 2>&1 </dev/null")
                      .c_str()) != 0)
    GTEST_SKIP() << "the program does not run in 120 MB of address space";
  {
    const std::string entry = "<termEntry><langSet><ntig><termGrp><term>term</term></termGrp>"
                              "</ntig></langSet><langSet><ntig><termGrp><term>Begriff</term>"
                              "</termGrp></ntig></langSet></termEntry>\n";
    std::ofstream tbx(dir / "MicrosoftTermCollection.tbx", std::ios::binary);
    tbx << "<martif><text><body>\n";
    for (int i = 0; i < 100000; ++i)
      tbx << entry;
    tbx << "<termEntry><langSet><ntig><termGrp><term>" << std::string(size_t{160} << 20, 'x')
        << "</term></termGrp></ntig></langSet></termEntry>\n</body></text></martif>\n";
  }
  spit(dir / "out.txt", "old glossary");
  fs::permissions(dir / "out.txt", fs::perms::owner_read | fs::perms::owner_write);
  const int raw = std::system(("cd '" + dir.string() + "' && " + limit +
                               "'" TBX2GLOSSARY_PATH "' >'" + (root / "stdout").string() + "' 2>'" +
                               (root / "stderr").string() + "' </dev/null")
                                  .c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
  EXPECT_EQ(logMessage(slurp(root / "stderr")),
            "out of memory while reading a term base of " +
                sizeInWords(fs::file_size(dir / "MicrosoftTermCollection.tbx")) +
                ": close other programs, or convert on a machine with more memory");
  EXPECT_EQ(slurp(dir / "out.txt"), "old glossary");
  EXPECT_EQ(fs::status(dir / "out.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(strayFiles(dir), none);
}

// A glossary that grows past what the system lets a file grow to: the new file beside out.txt
// is dropped and out.txt kept; one that is written into (it has a second name) holds the rows
// written before.
TEST_F(ProgramRun, AGlossaryThatCannotBeWrittenIsReported) {
  std::string doc = "<martif><text><body>\n";
  while (doc.size() < (size_t{8} << 20))
    doc += "<termEntry><langSet><descripGrp><descrip>" + std::string(200, 'd') +
           "</descrip></descripGrp></langSet></termEntry>\n";
  const std::string tooLarge = "write out.txt: " + describe({EFBIG}) + ": ";
  const struct {
    bool secondName;
    std::string message;
  } cases[] = {
      {false, tooLarge + "the previous out.txt, if any, is kept; run again"},
      {true, tooLarge + "out.txt holds only the rows written before this failure; run again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove_all(dir);
    fs::create_directory(dir);
    spit(dir / "MicrosoftTermCollection.tbx", doc);
    spit(dir / "out.txt", "old glossary");
    if (c.secondName)
      fs::create_hard_link(dir / "out.txt", root / "second name");
    // Files of 1 or 2 MiB at most (the shell's blocks are 512 or 1024 bytes); a write past that
    // fails instead of ending the run.
    const int raw =
        std::system(("cd '" + dir.string() + "' && trap '' XFSZ && ulimit -f 2048 && '" +
                     TBX2GLOSSARY_PATH "' >'" + (root / "stdout").string() + "' 2>'" +
                     (root / "stderr").string() + "' </dev/null")
                        .c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
    EXPECT_EQ(logMessage(slurp(root / "stderr")), c.message);
    const std::string now = slurp(dir / "out.txt");
    if (c.secondName) {
      EXPECT_TRUE(!now.empty() && now.size() <= size_t{2} << 20) << now.size();
      EXPECT_EQ(slurp(root / "second name"), now);
      fs::remove(root / "second name");
    } else {
      EXPECT_EQ(now, "old glossary");
    }
    EXPECT_EQ(strayFiles(dir), none);
  }
}

// Bytes of a term base through a pipe well past those that the program pulls ahead of the rows
// it writes: a piece of 1 MiB for each processor, and a few more.
size_t pastThePiecesAhead() { return size_t{2 * usableProcessors() + 32} << 20; }

// A glossary that cannot be written ends the reading at once: the term base comes through a
// pipe that stays open, so a run that read on would wait for the rest for ever.
TEST_F(ProgramRun, AGlossaryThatCannotBeWrittenStopsTheReading) {
  ASSERT_EQ(mkfifo((dir / "MicrosoftTermCollection.tbx").c_str(), 0600), 0);
  fs::create_symlink("/dev/full", dir / "out.txt");
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int err = open((root / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (chdir(dir.c_str()) != 0 || null < 0 || err < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 ||
        dup2(err, 2) < 0)
      _exit(127);
    execl(TBX2GLOSSARY_PATH, TBX2GLOSSARY_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  const auto oldPipeAction = std::signal(SIGPIPE, SIG_IGN);
  const int fifo = open((dir / "MicrosoftTermCollection.tbx").c_str(), O_WRONLY);
  // Rows of several MB, and then far more, which a run that stops never reads.
  std::thread writer([fifo, size = pastThePiecesAhead()] {
    const std::string entry = "<termEntry><langSet><descripGrp><descrip>" + std::string(200, 'd') +
                              "</descrip></descripGrp></langSet></termEntry>\n";
    std::string doc = "<martif><text><body>\n";
    while (doc.size() < size)
      doc += entry;
    for (std::string_view rest = doc; !rest.empty();) {
      const ssize_t n = write(fifo, rest.data(), rest.size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return;
      rest.remove_prefix(static_cast<size_t>(n));
    }
  });
  int raw = 0;
  pid_t ended = 0;
  for (int i = 0; i < 1200 && (ended = waitpid(child, &raw, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &raw, 0);
  }
  writer.join();
  close(fifo);
  std::signal(SIGPIPE, oldPipeAction);
  ASSERT_NE(ended, 0) << "the program read on after the glossary failed";
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
  EXPECT_EQ(logMessage(slurp(root / "stderr")), fullDisk(ENOSPC, false));
}

// An interrupted run removes the file it wrote beside out.txt, and out.txt stays as it was: the
// term base comes through a pipe, which stays open until the run is interrupted.
TEST_F(ProgramRun, AnInterruptedRunLeavesOutTxtAsItWas) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fs::remove_all(dir);
    fs::create_directory(dir);
    ASSERT_EQ(mkfifo((dir / "MicrosoftTermCollection.tbx").c_str(), 0600), 0);
    spit(dir / "out.txt", "old glossary");
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (chdir(dir.c_str()) != 0 || null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 ||
          dup2(null, 2) < 0)
        _exit(127);
      execl(TBX2GLOSSARY_PATH, TBX2GLOSSARY_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(child, 0);
    const int fifo = open((dir / "MicrosoftTermCollection.tbx").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    // Entries enough for the new file to be there beside out.txt.
    std::string doc = "<martif><text><body>\n";
    while (doc.size() < pastThePiecesAhead())
      doc += "<termEntry><langSet><ntig><termGrp><term>t</term></termGrp></ntig></langSet>"
             "</termEntry>\n";
    EXPECT_EQ(write(fifo, doc.data(), doc.size()), static_cast<ssize_t>(doc.size()));
    for (int i = 0; i < 600 && strayFiles(dir).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(strayFiles(dir).size(), 1u);
    kill(child, signal);
    int raw = 0;
    waitpid(child, &raw, 0);
    close(fifo);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == signal) << raw;
    EXPECT_EQ(slurp(dir / "out.txt"), "old glossary");
    EXPECT_EQ(strayFiles(dir), none);
  }
}
#endif

} // namespace
