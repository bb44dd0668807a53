#include "console/progress.hpp"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double redrawEvery = 0.2;
constexpr double megabyte = 1e6;
// The shortest line: the percentage.
constexpr size_t shortest = 4;

} // namespace

Progress startProgress(std::uint64_t total, bool onTerminal, unsigned columns, double now) {
  Progress progress;
  // A line as wide as the terminal leaves the cursor past its last column, where some
  // terminals wrap: the line stays one column short of it.
  progress.most = (columns == 0 ? 80 : columns) - 1;
  progress.shown = onTerminal && total >= progressFrom && progress.most >= shortest;
  progress.total = total;
  progress.started = now;
  return progress;
}

std::string progressUpdate(Progress& progress, std::uint64_t done, double now) {
  if (!progress.shown || (progress.drawn >= 0 && now - progress.drawn < redrawEvery))
    return {};
  progress.drawn = now;
  done = std::min(done, progress.total);
  // The percentage, then what fits of the size and the speed.
  char line[96];
  int n =
      std::snprintf(line, sizeof line, "%3u%%", static_cast<unsigned>(done * 100 / progress.total));
  const int withSize =
      n + std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " of %.0f MB read",
                        static_cast<double>(progress.total) / megabyte);
  if (static_cast<size_t>(withSize) <= progress.most)
    n = withSize;
  const double seconds = now - progress.started;
  if (n == withSize && done > 0 && seconds >= redrawEvery) {
    const int withSpeed =
        n + std::snprintf(line + n, sizeof line - static_cast<size_t>(n), ", %.0f MB/s",
                          static_cast<double>(done) / megabyte / seconds);
    if (static_cast<size_t>(withSpeed) <= progress.most)
      n = withSpeed;
  }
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
  progress.shown = false;
  std::string text(progress.width + 2, ' ');
  text.front() = '\r';
  text.back() = '\r';
  return text;
}
