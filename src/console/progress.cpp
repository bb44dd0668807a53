#include "console/progress.hpp"

#include "tbx2glossary.hpp"

#include <algorithm>

namespace tbx2glossary::console {

namespace {

constexpr double redrawEvery = 0.2;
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
  std::string line = shareRead(done, progress.total);
  if (const std::string size = sizeToRead(progress.total);
      line.size() + size.size() <= progress.most) {
    line += size;
    const double seconds = now - progress.started;
    if (done > 0 && seconds >= redrawEvery) {
      if (const std::string speed = readingSpeed(done, seconds);
          line.size() + speed.size() <= progress.most)
        line += speed;
    }
  }
  const size_t width = line.size();
  // A shorter line than the one before is padded to cover it.
  std::string text = "\r";
  text += line;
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

} // namespace tbx2glossary::console
