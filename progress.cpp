/*
 * Builds the text of a progress line that redraws in place, leaving the writing to the caller. The
 * state set at the start carries the draw time and widest line from each update to the end, which
 * wipes the line.
 */
#include "progress.hpp"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double redrawEvery = 0.2;
constexpr double megabyte = 1e6;

} // namespace

Progress startProgress(std::uint64_t total, bool onTerminal, double now) {
  Progress progress;
  progress.shown = onTerminal && total >= progressFrom;
  progress.total = total;
  progress.started = now;
  return progress;
}

std::string progressUpdate(Progress& progress, std::uint64_t done, double now) {
  // A negative drawn means no line yet, so the first update is never held back.
  if (!progress.shown || (progress.drawn >= 0 && now - progress.drawn < redrawEvery))
    return {};
  progress.drawn = now;
  done = std::min(done, progress.total);
  char line[96];
  int n = std::snprintf(line, sizeof line, "%3u%% of %.0f MB read",
                        static_cast<unsigned>(done * 100 / progress.total),
                        static_cast<double>(progress.total) / megabyte);
  const double seconds = now - progress.started;
  // 50 MB of 200 MB after 2 s gives " 25% of 200 MB read, 25 MB/s".
  if (done > 0 && seconds >= redrawEvery)
    n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), ", %.0f MB/s",
                       static_cast<double>(done) / megabyte / seconds);
  const size_t width = static_cast<size_t>(n);
  // A shorter line than the one before is padded to cover it.
  std::string text = "\r";
  text.append(line, width);
  if (width < progress.width)
    text.append(progress.width - width, ' ');
  progress.width = std::max(progress.width, width);
  return text;
}

std::string progressEnd(Progress& progress) {
  if (!progress.shown || progress.drawn < 0)
    return {};
  // A second call, as after running out of memory, then returns nothing.
  progress.shown = false;
  // Two more than the width, for the carriage returns around the blanks.
  std::string text(progress.width + 2, ' ');
  text.front() = '\r';
  text.back() = '\r';
  return text;
}
