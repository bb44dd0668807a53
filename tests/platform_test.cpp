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

// Every byte comes back as it is in the file: a C runtime's text mode would stop at 0x1A and
// drop CRs. Sizes around the buffer's growth and the huge page, and one large enough to be
// read in ranges side by side.
TEST_F(Platform, ReadsAWholeFileByteForByte) {
  std::string awkward = std::string("a\r\nb\rc\x1A"
                                    "d\0e\n\xFF",
                                    12);
  std::string big;
  for (size_t i = 0; big.size() < (size_t{5} << 20) + 7; ++i)
    big += awkward + std::to_string(i);
  std::string large;
  large.reserve((size_t{64} << 20) + 64);
  for (size_t i = 0; large.size() < (size_t{64} << 20) + 7; ++i)
    large += awkward + std::to_string(i);
  for (const std::string& bytes : {std::string(), awkward, big, large}) {
    SCOPED_TRACE(bytes.size());
    spit(dir / "in", bytes);
    InputBytes data;
    const ReadFileOutcome outcome = readWholeFile(utf8(dir / "in").c_str(), data);
    EXPECT_EQ(outcome.step, nullptr);
    ASSERT_EQ(data.Size, bytes.size());
    EXPECT_TRUE(data.Size == 0 || std::memcmp(data.Bytes, bytes.data(), data.Size) == 0);
  }
}

TEST_F(Platform, ReadFailuresNameTheStepAndTheSystemsReason) {
  fs::create_directory(dir / "folder");
  const struct {
    fs::path path;
    int error;
  } cases[] = {{dir / "missing", noSuchFile}, {dir / "folder", folderAsFile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.path));
    InputBytes data;
    const ReadFileOutcome outcome = readWholeFile(utf8(c.path).c_str(), data);
    ASSERT_NE(outcome.step, nullptr);
    EXPECT_STREQ(outcome.step, "open");
    EXPECT_EQ(outcome.error.code, c.error) << describe(outcome.error);
  }
}

// Giving back the parsed prefix leaves every byte after it readable and unchanged, in steps
// as the parser takes them, and does give pages back on a large input.
TEST_F(Platform, GivingBackTheParsedPrefixKeepsTheRest) {
  std::string bytes(size_t{16} << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>('a' + i * 7 % 26);
  spit(dir / "in", bytes);
  InputBytes data;
  ASSERT_EQ(readWholeFile(utf8(dir / "in").c_str(), data).step, nullptr);
  ASSERT_EQ(data.Size, bytes.size());
  for (size_t parsed = 0; parsed <= bytes.size(); parsed += (size_t{1} << 20) + 4093) {
    releaseParsedInput(data, parsed);
    EXPECT_LE(data.Released, parsed);
    EXPECT_EQ(std::memcmp(data.Bytes + parsed, bytes.data() + parsed, bytes.size() - parsed), 0);
  }
  releaseParsedInput(data, bytes.size() - 1);
  EXPECT_GT(data.Released, bytes.size() / 2);
  EXPECT_EQ(data.Bytes[bytes.size() - 1], bytes.back());
}

TEST_F(Platform, FilesAreWrittenInBinaryAndCreatedAgainEmpty) {
  const std::string path = utf8(dir / "out.txt");
  for (const std::string& bytes : {std::string("row\tone\nrow\r\ntwo\x1A\n"), std::string("x")}) {
    SystemFile file;
    ASSERT_FALSE(createFile(path.c_str(), file));
    EXPECT_FALSE(writeFile(file, bytes));
    EXPECT_FALSE(closeFile(file));
    EXPECT_EQ(file.Handle, -1);
    InputBytes data;
    ASSERT_EQ(readWholeFile(path.c_str(), data).step, nullptr);
    EXPECT_EQ(std::string(data.Bytes, data.Size), bytes);
  }
  SystemFile file;
  EXPECT_EQ(createFile(utf8(dir).c_str(), file).code, folderAsFile);
  // A folder is told apart from a refused access, which on Windows words it alike.
  EXPECT_TRUE(isFolder(utf8(dir).c_str()));
  EXPECT_FALSE(isFolder(path.c_str()));
  EXPECT_FALSE(isFolder(utf8(dir / "missing").c_str()));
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
  bool libraryLarge = false;
  for (const XML_Feature* f = XML_GetFeatureList(); f->feature != XML_FEATURE_END; ++f)
    libraryLarge |= f->feature == XML_FEATURE_LARGE_SIZE;
  if (sizeof(long) < sizeof(long long)) {
    EXPECT_EQ(libraryLarge, sizeof(XML_Size) == sizeof(long long));
  }
}

} // namespace
