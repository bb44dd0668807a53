#include "platform/platform.hpp"
#include "scratch.hpp"
#include "system_errors.hpp"

#include <expat.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

using namespace tbx2glossary;
using namespace tbx2glossary::platform;

namespace fs = std::filesystem;

namespace {

class Platform : public ::testing::Test {
protected:
  void SetUp() override { dir = makeScratchDirectory("platform_test"); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

void spit(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes of the file at path, read in chunks.
std::string readBack(const std::string& path) {
  SystemFile file;
  std::uint64_t size = 0;
  if (openInput(path.c_str(), file, size))
    return "(cannot open)";
  std::string bytes, buffer(4096, '\0');
  for (size_t got = 1; got != 0;) {
    if (readInput(file, buffer.data(), buffer.size(), got))
      break;
    bytes.append(buffer, 0, got);
  }
  closeFile(file);
  return bytes;
}

// Read in chunks into the caller's buffer, every byte comes back as it is, whatever the size
// of the buffer (a C runtime's text mode would stop at 0x1A and drop CRs); the size told is
// the file's. A missing file and a folder are refused with the system's reason.
TEST_F(Platform, ReadsAFileInChunksByteForByte) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < 100000; ++i)
    bytes += std::string("a\r\nb\x1A\0\xFF\0", 8) + std::to_string(i);
  spit(dir / "in", bytes);
  for (const size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    SystemFile file;
    std::uint64_t size = 0;
    ASSERT_EQ(openInput(utf8(dir / "in").c_str(), file, size).code, 0);
    EXPECT_EQ(size, bytes.size());
    std::string buffer(chunk, '\0'), read;
    for (size_t got = 1; got != 0;) {
      ASSERT_EQ(readInput(file, buffer.data(), chunk, got).code, 0);
      read.append(buffer, 0, got);
    }
    EXPECT_EQ(closeFile(file).code, 0);
    EXPECT_EQ(read, bytes);
  }
  SystemFile file;
  std::uint64_t size = 0;
  EXPECT_EQ(openInput(utf8(dir / "missing").c_str(), file, size).code, noSuchFile);
  EXPECT_EQ(openInput(utf8(dir).c_str(), file, size).code, folderAsFile);
}

// A file cut short while it is read ends where it was cut; one that grows is read on to its
// new end. Neither is an error.
TEST_F(Platform, AFileThatShrinksOrGrowsWhileReadIsReadAsFarAsTheReadsGo) {
  const std::string path = utf8(dir / "in");
  spit(dir / "in", std::string(1000, 'a'));
  SystemFile file;
  std::uint64_t size = 0;
  ASSERT_EQ(openInput(path.c_str(), file, size).code, 0);
  char buffer[300];
  size_t got = 0;
  ASSERT_EQ(readInput(file, buffer, sizeof buffer, got).code, 0);
  EXPECT_EQ(got, 300u);
  fs::resize_file(dir / "in", 200);
  ASSERT_EQ(readInput(file, buffer, sizeof buffer, got).code, 0);
  EXPECT_EQ(got, 0u); // the end, where the file now ends
  std::ofstream(dir / "in", std::ios::binary | std::ios::app) << std::string(250, 'b');
  ASSERT_EQ(readInput(file, buffer, sizeof buffer, got).code, 0);
  EXPECT_EQ(std::string(buffer, got), std::string(150, 'b')); // from where the reads stood
  ASSERT_EQ(readInput(file, buffer, sizeof buffer, got).code, 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(closeFile(file).code, 0);
}

TEST_F(Platform, FilesAreWrittenInBinaryAndCreatedAgainEmpty) {
  const std::string path = utf8(dir / "out.txt");
  for (const std::string& bytes : {std::string("row\tone\nrow\r\ntwo\x1A\n"), std::string("x")}) {
    SystemFile file;
    ASSERT_FALSE(createFile(path.c_str(), file));
    EXPECT_FALSE(writeFile(file, bytes));
    EXPECT_FALSE(closeFile(file));
    EXPECT_EQ(file.Handle, -1);
    EXPECT_EQ(readBack(path), bytes);
  }
  SystemFile file;
  EXPECT_EQ(createFile(utf8(dir).c_str(), file).code, folderAsFile);
  // A folder is told apart from a refused access, which on Windows words it alike.
  EXPECT_TRUE(isFolder(utf8(dir).c_str()));
  EXPECT_FALSE(isFolder(path.c_str()));
  EXPECT_FALSE(isFolder(utf8(dir / "missing").c_str()));
}

// A file written beside another takes its place whole, never clobbers a file of the name it
// picks, and is found through links to where the glossary's bytes go.
TEST_F(Platform, AFileWrittenBesideAnotherTakesItsPlace) {
  const std::string path = utf8(dir / "out.txt");
  WriteTarget target;
  ASSERT_FALSE(checkWriteTarget(path.c_str(), target));
  EXPECT_EQ(target.path, path);
  EXPECT_FALSE(target.exists);
  spit(dir / "out.txt", "old");
  ASSERT_FALSE(checkWriteTarget(path.c_str(), target));
  EXPECT_TRUE(target.exists && target.regular && target.replaceable);
  EXPECT_EQ(checkWriteTarget(utf8(dir).c_str(), target).code, folderAsFile);

  // The names it would pick, taken already, are passed over.
  const std::string name = besideName(path, 42);
  EXPECT_TRUE(name.starts_with(path + ".unfinished-")) << name;
  EXPECT_EQ(name.size(), path.size() + 18);
  EXPECT_NE(besideName(path, 43), name);
  SystemFile file;
  std::string created;
  ASSERT_FALSE(createBeside(path, file, created));
  EXPECT_TRUE(created.starts_with(path + ".unfinished-")) << created;
  EXPECT_FALSE(writeFile(file, "new"));
  EXPECT_FALSE(closeFile(file));
  EXPECT_EQ(readBack(path), "old");
  SystemFile second;
  std::string again;
  ASSERT_FALSE(createBeside(path, second, again));
  EXPECT_NE(again, created);
  EXPECT_FALSE(closeFile(second));
  removeFile(again);
  EXPECT_FALSE(fs::exists(again));
  EXPECT_EQ(readBack(created), "new");
  ASSERT_FALSE(replaceWith(path, created));
  EXPECT_EQ(readBack(path), "new");
  EXPECT_FALSE(fs::exists(created));
#ifndef _WIN32
  // Links lead to the file written, which may not exist yet; a file with two names, a device
  // are written into.
  fs::create_directory(dir / "elsewhere");
  fs::create_symlink("elsewhere/link", dir / "first");
  fs::create_symlink("glossary.txt", dir / "elsewhere" / "link");
  ASSERT_FALSE(checkWriteTarget(utf8(dir / "first").c_str(), target));
  EXPECT_EQ(target.path, utf8(dir / "elsewhere/glossary.txt"));
  EXPECT_FALSE(target.exists);
  fs::create_hard_link(dir / "out.txt", dir / "second name");
  ASSERT_FALSE(checkWriteTarget(path.c_str(), target));
  EXPECT_TRUE(target.exists && target.regular && !target.replaceable);
  ASSERT_FALSE(checkWriteTarget("/dev/null", target));
  EXPECT_TRUE(target.exists && !target.regular);
  fs::create_symlink("loop", dir / "loop");
  EXPECT_EQ(checkWriteTarget(utf8(dir / "loop").c_str(), target).code, ELOOP);
  // A new file gets an existing one's permission bits at once.
  fs::permissions(dir / "out.txt", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_FALSE(createBeside(path, file, created));
  EXPECT_FALSE(closeFile(file));
  EXPECT_EQ(fs::status(created).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  removeFile(created);
#endif
}

// Descriptions go into one log line: no line end, no trailing space, never empty.
TEST(PlatformText, ErrorsAreDescribedOnOneLine) {
  for (const int error : {noSuchFile, folderAsFile, outOfMemoryError().code, 123456}) {
    const std::string text = describe({error});
    SCOPED_TRACE(text);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(text.back(), ' ');
  }
}

TEST(PlatformText, TimestampAndWorkingDirectory) {
  const std::string stamp = localTimestamp();
  ASSERT_EQ(stamp.size(), 19u) << stamp;
  for (size_t i = 0; i < stamp.size(); ++i)
    EXPECT_EQ(std::string("dddd/dd/dd dd:dd:dd")[i] == 'd', std::isdigit(stamp[i]) != 0) << stamp;

  std::string cwd;
  ASSERT_FALSE(currentDirectory(cwd));
  EXPECT_EQ(cwd, utf8(fs::current_path()));
}

// A console is written in UTF-16: every well-formed UTF-8 sequence comes out as its character,
// and each byte that belongs to none as U+FFFD, never a lost or a merged character.
TEST(PlatformText, ConsoleTextIsTheCharactersOfTheUtf8) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string console;
  } cases[] = {
      {"ASCII, line ends and the progress line's CR", "a\tb\r\n", u"a\tb\r\n"},
      {"two- and three-byte characters", "C:\\Users\\Jos\xC3\xA9\\T\xC3\xA9rminos \xE2\x82\xAC",
       u"C:\\Users\\Jos\u00E9\\T\u00E9rminos \u20AC"},
      {"outside the first plane: a surrogate pair", "\xF0\x9F\x98\x80!", u"\xD83D\xDE00!"},
      {"the highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      {"a stray continuation byte",
       "a\x80"
       "b",
       u"a\uFFFDb"},
      {"a sequence cut short by ASCII",
       "\xE2\x82"
       "x",
       u"\uFFFD\uFFFDx"},
      {"a sequence cut short by the end", "x\xF0\x9F\x98", u"x\uFFFD\uFFFD\uFFFD"},
      {"an overlong form", "\xC0\xAF\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a surrogate's encoding", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past the last code point", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bytes no sequence begins with", "\xF8\xFF", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(consoleText(c.utf8) == c.console);
  }
}

// The window closes with the program only when the console is the program's own: started
// from a shell, a script or another program, more than one process shares it; with its input
// redirected, no one can answer; wine's bridge to a terminal outlives the program.
TEST(PlatformText, WaitsForEnterOnlyInAConsoleWindowOfItsOwn) {
  const struct {
    const char* name;
    ConsoleState console;
    bool waits;
  } cases[] = {
      {"double-clicked in Explorer, or a shortcut", {1, true, false}, true},
      {"started from cmd or PowerShell", {2, true, false}, false},
      {"started from a batch file in cmd", {3, true, false}, false},
      {"input redirected from a file or a pipe", {1, false, false}, false},
      {"no console at all: CI, a service, POSIX", {0, false, false}, false},
      {"wine started from a terminal", {1, true, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(waitsForEnterAtEnd(c.console), c.waits);
  }
  // The tests run from a shell, CI or a terminal: never in a window of their own.
  EXPECT_FALSE(waitsForEnterAtEnd(consoleState()));
}

// Where long has 32 bits (Windows), the headers as compiled here must agree with the library
// on the width of line, column and byte counts (XML_LARGE_SIZE): otherwise every position
// read from expat is garbage.
TEST(PlatformText, ExpatAgreesOnTheWidthOfItsCounts) {
  if (sizeof(long) == sizeof(long long))
    GTEST_SKIP() << "long has 64 bits here: expat's counts have them with or without "
                    "XML_LARGE_SIZE";
  bool libraryLarge = false;
  for (const XML_Feature* f = XML_GetFeatureList(); f->feature != XML_FEATURE_END; ++f)
    libraryLarge |= f->feature == XML_FEATURE_LARGE_SIZE;
  EXPECT_EQ(libraryLarge, sizeof(XML_Size) == sizeof(long long));
}

} // namespace
