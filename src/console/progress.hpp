#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tbx2glossary::console {

// One line of progress on a terminal while a large input is read: the percentage read and the
// speed, redrawn in place a few times a second and erased at the end, so that the terminal is
// left as it would be without it. The caller supplies the clock and writes the text returned.
struct Progress {
  bool shown = false; // a line is drawn at all
  std::uint64_t total = 0;
  double started = 0; // seconds, on the caller's clock
  double drawn = -1;  // when the line was last drawn; negative before the first time
  size_t width = 0;   // characters of the line now on the screen
  size_t most = 0;    // characters a line may have
};

// Inputs smaller than this are read too soon to need a progress line.
constexpr std::uint64_t progressFrom = std::uint64_t{64} << 20;

// The progress of reading total bytes, started at now: a line is shown only on a terminal, of
// columns characters a line (0 when it cannot be told: taken for 80), and for an input of at
// least progressFrom bytes.
Progress startProgress(std::uint64_t total, bool onTerminal, unsigned columns, double now);

// The text that redraws the line with done bytes read at now: empty when no line is shown, or
// when the line was drawn less than a fifth of a second ago.
std::string progressUpdate(Progress& progress, std::uint64_t done, double now);

// The text that erases the line and leaves the cursor at its start; empty when none is shown.
std::string progressEnd(Progress& progress);

} // namespace tbx2glossary::console
