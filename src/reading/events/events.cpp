/*
 * Turns a reader's events into binding calls and decides when reading ends. Once stopped is set,
 * later tags and text return at once; start tags and text also check for cancellation before
 * binding. Cancellation and failures fill listener.failure, while a split point or the root's end
 * tag only sets stopped.
 */
#include "reading/events/events.hpp"

namespace tbx2glossary::detail {

namespace {

void stop(EventListener& listener) { listener.stopped = true; }

void fail(EventListener& listener, Fault fault) {
  const Position at = listener.where();
  listener.failure = failedAt(at.line, at.column, std::move(fault));
  stop(listener);
}

void cancel(EventListener& listener) {
  listener.failure = endedAs(Ended::cancelled);
  stop(listener);
}

bool cancelled(const EventListener& listener) {
  return listener.watch && isCancelled(*listener.watch);
}

// True when the reader has come to the split point it watches for, with the elements open
// there that the next piece was given: it stops there.
bool reachesSplit(EventListener& listener) {
  SplitWatch& w = *listener.watch;
  if (!isNextSplit(w, listener.at, listener.open))
    return false;
  w.reachedAt = w.next;
  w.reached = true;
  w.where = listener.where();
  // The entry's own name is not in this copy, since startElement pushes a name only after binding
  // it.
  if (!w.context)
    w.open = listener.open;
  stop(listener);
  return true;
}

} // namespace

void startElement(EventListener& listener, std::string_view name,
                  std::span<const Attribute> attributes, std::int64_t offset) {
  if (listener.stopped)
    return;
  listener.at = offset;
  if (cancelled(listener) || (listener.watch && !passPoints(*listener.watch, offset)))
    return cancel(listener);
  // Must come before bindStart: an entry at the split point belongs to the next piece, so no
  // record may be made for it here.
  if (startsEntryInBody(listener.binding, name) && listener.watch && reachesSplit(listener))
    return;
  const bool wasInEntry = listener.binding.inEntry;
  if (!bindStart(listener.binding, name, attributes))
    return fail(listener, {.kind = FaultKind::WrongRoot, .seen = faultText(name)});
  // Only the tag that opens the entry starts the count; tags inside it find inEntry already set.
  if (listener.binding.inEntry && !wasInEntry)
    beginEntryLines(listener.lines, static_cast<size_t>(offset),
                    [&] { return listener.where().line; });
  pushOpen(listener.open, name);
}

void endElement(EventListener& listener, std::int64_t offset) {
  if (listener.stopped)
    return;
  listener.at = offset;
  popOpen(listener.open);
  switch (bindEnd(listener.binding)) {
  case BoundEnd::Root:
    // Whatever follows the root's end tag is not looked at.
    return stop(listener);
  case BoundEnd::EntryWantingLine:
    setFirstLines(
        listener.binding.facts,
        entryStartLine(listener.lines, static_cast<size_t>(offset), listener.where().line));
    break;
  case BoundEnd::Other:
    break;
  }
  // Cleared only after entryStartLine, which counts no further line ends once open is false.
  if (!listener.binding.inEntry)
    listener.lines.open = false;
}

void characterData(EventListener& listener, std::string_view text) {
  if (listener.stopped)
    return;
  if (cancelled(listener))
    return cancel(listener);
  bindText(listener.binding, text);
}

void failOutOfMemory(EventListener& listener) {
  listener.failure = outOfMemory();
  stop(listener);
}

void dropOpenEntry(EventListener& listener) {
  dropOpenEntry(listener.binding);
  listener.lines.open = false;
}

} // namespace tbx2glossary::detail
