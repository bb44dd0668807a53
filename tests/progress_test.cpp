#include "console/progress.hpp"
#include "terminal_screen.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tbx2glossary;
using namespace tbx2glossary::console;

namespace {

constexpr std::uint64_t mb = 1'000'000;

TEST(Progress, ShownOnlyOnATerminalForALargeInput) {
  for (const auto& [onTerminal, total] :
       {std::pair{false, 3000 * mb}, std::pair{true, progressFrom - 1}}) {
    Progress p = startProgress(total, onTerminal, 80, 10.0);
    EXPECT_EQ(progressUpdate(p, 0, 10.0), "");
    EXPECT_EQ(progressUpdate(p, total / 2, 12.0), "");
    EXPECT_EQ(progressEnd(p), "");
  }
}

// Drawn at once, then at most five times a second; each line covers the one before; the end
// erases the line and leaves the cursor at its start.
TEST(Progress, RedrawsInPlaceAndErasesTheLine) {
  Progress p = startProgress(3000 * mb, true, 80, 100.0);
  EXPECT_EQ(progressUpdate(p, 0, 100.0), "\r  0% of 3000 MB read");
  EXPECT_EQ(progressUpdate(p, 10 * mb, 100.1), "");
  EXPECT_EQ(progressUpdate(p, 20 * mb, 100.19), "");
  EXPECT_EQ(progressUpdate(p, 1260 * mb, 110.5), "\r 42% of 3000 MB read, 120 MB/s");
  EXPECT_EQ(progressUpdate(p, 1261 * mb, 110.6), "");
  // A speed of fewer digits leaves a shorter line, padded over the longer one.
  EXPECT_EQ(progressUpdate(p, 1290 * mb, 200.0), "\r 43% of 3000 MB read, 13 MB/s ");
  EXPECT_EQ(progressUpdate(p, 3000 * mb, 200.3), "\r100% of 3000 MB read, 30 MB/s ");
  EXPECT_EQ(progressEnd(p), "\r" + std::string(30, ' ') + "\r");
  EXPECT_EQ(progressEnd(p), "");
  EXPECT_EQ(progressUpdate(p, 3000 * mb, 300.0), "");
}

// The line is shortened to stay short of the terminal's last column: the speed goes first, then
// the size; a terminal narrower than the percentage shows no line.
TEST(Progress, ShortenedToTheTerminalsWidth) {
  const struct {
    unsigned columns;
    std::string first;
    std::string later;
  } cases[] = {
      {80, "\r  0% of 3000 MB read", "\r 42% of 3000 MB read, 120 MB/s"},
      {0, "\r  0% of 3000 MB read", "\r 42% of 3000 MB read, 120 MB/s"}, // taken for 80
      {31, "\r  0% of 3000 MB read", "\r 42% of 3000 MB read, 120 MB/s"},
      {30, "\r  0% of 3000 MB read", "\r 42% of 3000 MB read"},
      {24, "\r  0% of 3000 MB read", "\r 42% of 3000 MB read"},
      {21, "\r  0% of 3000 MB read", "\r 42% of 3000 MB read"},
      {20, "\r  0%", "\r 42%"},
      {5, "\r  0%", "\r 42%"},
      {4, "", ""},
      {1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    Progress p = startProgress(3000 * mb, true, c.columns, 100.0);
    EXPECT_EQ(progressUpdate(p, 0, 100.0), c.first);
    EXPECT_EQ(progressUpdate(p, 1260 * mb, 110.5), c.later);
  }
}

// At every width, whatever the line says, the terminal never wraps it and is left blank.
TEST(Progress, NeverWrapsAndErasesCleanly) {
  for (unsigned columns = 1; columns <= 100; ++columns) {
    SCOPED_TRACE(columns);
    Progress p = startProgress(size_t{123456} * mb, true, columns, 0.0);
    std::string text;
    double now = 0;
    for (const std::uint64_t done : {0ull, 5ull, 100000ull, 1ull << 40, 123456ull})
      text += progressUpdate(p, done * mb, now += 0.5);
    text += progressEnd(p);
    const std::vector<std::string> screen = screenAfter(text, columns);
    ASSERT_EQ(screen.size(), 1u) << text;
    EXPECT_EQ(screen[0].find_first_not_of(' '), std::string::npos) << text;
    EXPECT_EQ(text.empty(), columns < 5);
  }
}

} // namespace
