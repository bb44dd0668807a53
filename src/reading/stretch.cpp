#include "reading/stretch.hpp"

#include "reading/expat_reader.hpp"
#include "reading/own_reader.hpp"

#include <utility>

namespace {

// The bytes of text read up to where the stretch ended: the split point the reading stopped
// at, else read.
size_t readUpTo(const Binding& b, std::string_view lead, size_t read) {
  if (!b.watch || !b.watch->reached)
    return read;
  const std::int64_t textBegins = b.watch->base + static_cast<std::int64_t>(lead.size());
  return static_cast<size_t>(static_cast<std::int64_t>((*b.watch->points)[b.watch->reachedAt]) -
                             textBegins);
}

ReadOutcome readOwnFirst(Binding& b, std::string_view lead, std::string_view text,
                         std::string_view rest, const ReadSettings& settings,
                         const std::function<bool(size_t)>& parsed) {
  // What to begin again from when expat reads the stretch after all.
  const Binding before = b;
  const SplitWatch watchBefore = b.watch ? *b.watch : SplitWatch{};
  Martif martifBefore = *b.martif;
  OwnReading own = readOwn(b, lead, text, settings.plainScan, parsed);
  if (own.finished) {
    if (settings.share)
      settings.share->own += readUpTo(b, lead, own.read);
    return std::move(own.outcome);
  }
  if (settings.reader == Reader::OwnOnly)
    return endedAs(Ended::notSure);
  b = before;
  if (b.watch)
    *b.watch = watchBefore;
  *b.martif = std::move(martifBefore);
  ReadOutcome outcome = readWithExpat(b, lead, text, rest, true, parsed);
  if (settings.share)
    settings.share->expat += readUpTo(b, lead, text.size());
  return outcome;
}

} // namespace

ReadOutcome readStretch(Binding& b, std::string_view lead, std::string_view text,
                        std::string_view rest, bool final, const ReadSettings& settings,
                        const std::function<bool(size_t)>& parsed) {
  ReadOutcome outcome = final && settings.reader != Reader::ExpatOnly
                            ? readOwnFirst(b, lead, text, rest, settings, parsed)
                            : readWithExpat(b, lead, text, rest, final, parsed);
  // The entry being read when reading failed is incomplete: drop it.
  if (!outcome.ok() && b.inEntry) {
    b.martif->MartifText.MartifBody.TermEntries.pop_back();
    b.inEntry = false;
  }
  return outcome;
}
