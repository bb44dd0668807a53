#include "reading/stretch.hpp"

#include "reading/expat/expat_reader.hpp"
#include "reading/fast/fast_reader.hpp"

#include <new>
#include <utility>

namespace tbx2glossary::detail {

namespace {

// The bytes of text read up to where the stretch ended: the split point the reading stopped
// at, else read.
size_t readUpTo(const ReadState& e, std::string_view lead, size_t read) {
  if (!e.watch || !e.watch->reached)
    return read;
  const std::int64_t textBegins = e.watch->base + static_cast<std::int64_t>(lead.size());
  return static_cast<size_t>(static_cast<std::int64_t>((*e.watch->points)[e.watch->reachedAt]) -
                             textBegins);
}

ReadOutcome readFastFirst(ReadState& e, std::string_view lead, std::string_view text, bool final,
                          const ReadSettings& settings, const std::function<bool(size_t)>& parsed) {
  // What to begin again from when expat reads the stretch after all.
  const ReadState before = e;
  const SplitWatch watchBefore = e.watch ? *e.watch : SplitWatch{};
  Martif martifBefore = *e.binding.martif;
  // Until the fast reader has finished, nothing it read is done with: parsed hears 0.
  const std::function<bool()> goOn =
      parsed ? std::function<bool()>([&parsed] { return parsed(0); }) : std::function<bool()>();
  FastReading own = readFast(e, lead, text, settings.probes.plainScan, goOn);
  if (own.finished) {
    if (settings.probes.share)
      settings.probes.share->own += readUpTo(e, lead, own.read);
    return std::move(own.outcome);
  }
  if (settings.probes.reader == Reader::FastOnly)
    return endedAs(Ended::notSure);
  e = before;
  if (e.watch)
    *e.watch = watchBefore;
  *e.binding.martif = std::move(martifBefore);
  ReadOutcome outcome = readWithExpat(e, lead, text, final, settings.chunks, parsed);
  if (settings.probes.share)
    settings.probes.share->expat += readUpTo(e, lead, text.size());
  return outcome;
}

} // namespace

void beginReading(ReadState& e, Martif& martif, const ReadSettings& settings, bool anyRoot,
                  const std::vector<std::string>* declared) {
  e.binding.martif = &martif;
  e.binding.anyRoot = anyRoot;
  e.binding.choice = &settings.choice;
  e.declared = declared;
}

ReadOutcome readStretch(ReadState& e, std::string_view lead, std::string_view text, bool final,
                        const ReadSettings& settings, const std::function<bool(size_t)>& parsed) {
  ReadOutcome outcome;
  try {
    outcome = settings.probes.reader != Reader::ExpatOnly
                  ? readFastFirst(e, lead, text, final, settings, parsed)
                  : readWithExpat(e, lead, text, final, settings.chunks, parsed);
  } catch (const std::bad_alloc&) {
    // Memory ran out in the reader or the events: the reading of the stretch ends here.
    e.where = nullptr;
    e.stopped = true;
    outcome = outOfMemory();
  }
  // The entry being read when reading failed is incomplete: drop it.
  if (!outcome.ok())
    dropOpenEntry(e);
  return outcome;
}

} // namespace tbx2glossary::detail
