#include "reading/events/events.hpp"

namespace tbx2glossary::detail {

namespace {

void stop(ReadState& e) { e.stopped = true; }

void fail(ReadState& e, Fault fault) {
  const Position at = e.where();
  e.failure = failedAt(at.line, at.column, std::move(fault));
  stop(e);
}

void cancel(ReadState& e) {
  e.failure = endedAs(Ended::cancelled);
  stop(e);
}

bool cancelled(const ReadState& e) { return e.watch && isCancelled(*e.watch); }

// True when the reader has come to the split point it watches for, with the elements open
// there that the next piece was given: it stops there.
bool reachesSplit(ReadState& e) {
  SplitWatch& w = *e.watch;
  if (!isNextSplit(w, e.at, e.open))
    return false;
  w.reachedAt = w.next;
  w.reached = true;
  w.where = e.where();
  if (!w.context)
    w.open = e.open;
  stop(e);
  return true;
}

} // namespace

void startElement(ReadState& e, std::string_view name, std::span<const Attribute> attributes,
                  std::int64_t offset) {
  if (e.stopped)
    return;
  e.at = offset;
  if (cancelled(e) || (e.watch && !passPoints(*e.watch, offset)))
    return cancel(e);
  if (startsEntryInBody(e.binding, name) && e.watch && reachesSplit(e))
    return;
  const bool wasInEntry = e.binding.inEntry;
  if (!bindStart(e.binding, name, attributes))
    return fail(e, {.kind = FaultKind::WrongRoot, .seen = faultText(name)});
  if (e.binding.inEntry && !wasInEntry)
    beginEntryLines(e.lines, static_cast<size_t>(offset), [&] { return e.where().line; });
  pushOpen(e.open, name);
}

void endElement(ReadState& e, std::int64_t offset) {
  if (e.stopped)
    return;
  e.at = offset;
  popOpen(e.open);
  switch (bindEnd(e.binding)) {
  case BoundEnd::Root:
    // Whatever follows the root's end tag is not looked at.
    return stop(e);
  case BoundEnd::EntryWantingLine:
    setFirstLines(e.binding.facts,
                  entryStartLine(e.lines, static_cast<size_t>(offset), e.where().line));
    break;
  case BoundEnd::Other:
    break;
  }
  if (!e.binding.inEntry)
    e.lines.open = false;
}

void characterData(ReadState& e, std::string_view text) {
  if (e.stopped)
    return;
  if (cancelled(e))
    return cancel(e);
  bindText(e.binding, text);
}

void failOutOfMemory(ReadState& e) {
  e.failure = outOfMemory();
  stop(e);
}

void dropOpenEntry(ReadState& e) {
  dropOpenEntry(e.binding);
  e.lines.open = false;
}

} // namespace tbx2glossary::detail
