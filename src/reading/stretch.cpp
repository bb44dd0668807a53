#include "reading/stretch.hpp"

#include "reading/expat/expat_reader.hpp"
#include "reading/fast/fast_reader.hpp"

#include <new>
#include <utility>

namespace tbx2glossary::detail {

namespace {

// The bytes of text read up to where the stretch ended: the split point the reading stopped
// at, else read.
size_t readUpTo(const EventListener& listener, std::string_view lead, size_t read) {
  if (!listener.watch || !listener.watch->reached)
    return read;
  const std::int64_t textBegins = listener.watch->base + static_cast<std::int64_t>(lead.size());
  return static_cast<size_t>(
      static_cast<std::int64_t>((*listener.watch->points)[listener.watch->reachedAt]) - textBegins);
}

ReadOutcome readFastFirst(EventListener& listener, std::string_view lead, std::string_view text,
                          bool final, const ReadSettings& settings,
                          const std::function<bool(size_t)>& progress) {
  // What to begin again from when expat reads the stretch after all.
  const EventListener before = listener;
  const SplitWatch watchBefore = listener.watch ? *listener.watch : SplitWatch{};
  Martif martifBefore = *listener.binding.martif;
  // Until the fast reader has finished, nothing it read is done with: progress hears 0.
  const std::function<bool()> goOn =
      progress ? std::function<bool()>([&progress] { return progress(0); })
               : std::function<bool()>();
  FastReading fast = readFast(listener, lead, text, settings.probes.plainScan, goOn);
  if (fast.finished) {
    if (settings.probes.share)
      settings.probes.share->fast += readUpTo(listener, lead, fast.read);
    return std::move(fast.outcome);
  }
  if (settings.probes.reader == Reader::FastOnly)
    return endedAs(Ended::notSure);
  listener = before;
  if (listener.watch)
    *listener.watch = watchBefore;
  *listener.binding.martif = std::move(martifBefore);
  ReadOutcome outcome = readWithExpat(listener, lead, text, final, settings.chunks, progress);
  if (settings.probes.share)
    settings.probes.share->expat += readUpTo(listener, lead, text.size());
  return outcome;
}

} // namespace

void beginReading(EventListener& listener, Martif& martif, const ReadSettings& settings,
                  const std::vector<std::string>* declared) {
  listener.binding.martif = &martif;
  listener.binding.anyRoot = settings.probes.anyRoot;
  listener.binding.choice = &settings.choice;
  listener.declared = declared;
}

ReadOutcome readStretch(EventListener& listener, std::string_view lead, std::string_view text,
                        bool final, const ReadSettings& settings,
                        const std::function<bool(size_t)>& progress) {
  ReadOutcome outcome;
  try {
    outcome = settings.probes.reader != Reader::ExpatOnly
                  ? readFastFirst(listener, lead, text, final, settings, progress)
                  : readWithExpat(listener, lead, text, final, settings.chunks, progress);
  } catch (const std::bad_alloc&) {
    // Memory ran out in the reader or the events: the reading of the stretch ends here.
    listener.where = nullptr;
    listener.stopped = true;
    outcome = outOfMemory();
  }
  // The entry being read when reading failed is incomplete: drop it.
  if (!outcome.ok())
    dropOpenEntry(listener);
  return outcome;
}

} // namespace tbx2glossary::detail
