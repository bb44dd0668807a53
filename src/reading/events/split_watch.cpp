/*
 * Advances one cursor over ascending split points; isNextSplit tests only the point there, so
 * passPoints must run first.
 */
#include "reading/events/split_watch.hpp"

namespace tbx2glossary::detail {

bool passPoints(SplitWatch& watch, std::int64_t offset) {
  const std::vector<size_t>& points = *watch.points;
  // Compared as signed, since offset may be negative; a refused point stays next, so a later call
  // tells it again.
  for (; watch.next < points.size() && static_cast<std::int64_t>(points[watch.next]) < offset;
       ++watch.next)
    if (watch.passed && !watch.passed(watch.next))
      return false;
  return true;
}

bool isNextSplit(const SplitWatch& watch, std::int64_t offset, const OpenElements& open) {
  const std::vector<size_t>& points = *watch.points;
  return watch.next < points.size() && static_cast<std::int64_t>(points[watch.next]) == offset &&
         (!watch.context || open == *watch.context);
}

} // namespace tbx2glossary::detail
