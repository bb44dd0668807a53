#include "progress.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint64_t mb = 1'000'000;

TEST(Progress, ShownOnlyOnATerminalForALargeInput) {
  for (const auto& [onTerminal, total] :
       {std::pair{false, 3000 * mb}, std::pair{true, progressFrom - 1}}) {
    Progress p = startProgress(total, onTerminal, 10.0);
    EXPECT_EQ(progressUpdate(p, 0, 10.0), "");
    EXPECT_EQ(progressUpdate(p, total / 2, 12.0), "");
    EXPECT_EQ(progressEnd(p), "");
  }
}

// Drawn at once, then at most five times a second; each line covers the one before; the end
// erases the line and leaves the cursor at its start.
TEST(Progress, RedrawsInPlaceAndErasesTheLine) {
  Progress p = startProgress(3000 * mb, true, 100.0);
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

} // namespace
