#include "reading/fast/fast_reader.hpp"

#include "reading/fast/byte_scan_plain.hpp"
#include "reading/fast/fast_markup.hpp"
#include "reading/fast/fast_reading.hpp"
#include "reading/fast/fast_tags.hpp"
#include "reading/fast/fast_text.hpp"
#include "reading/fast/vector_scan.hpp"
#include "text/line_ends.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace tbx2glossary::detail {

namespace {

template <typename Scan> inline Go Fast<Scan>::markup() {
  const char* lt = p;
  const std::string_view rest(p, static_cast<size_t>(end - p));
  if (rest.size() < 2)
    return Go::NotSure;
  switch (rest[1]) {
  case '/':
    return endTag(lt);
  case '?':
    return processingInstruction();
  case '!':
    if (rest.starts_with("<!--"))
      return comment();
    if (rest.starts_with("<![CDATA["))
      return cdata();
    return Go::NotSure;
  default:
    return startTag(lt);
  }
}

// Reads buffer, whose first byte is at offset in the document, to its end.
template <typename Scan> inline Go Fast<Scan>::read(std::string_view buffer, std::int64_t at) {
  begin = p = buffer.data();
  end = p + buffer.size();
  offset = at;
  lastTick = p;
  while (p < end) {
    safe = p;
    // Text stands only inside the root.
    const Go go = *p == '<' ? markup() : noneOpen(listener.open) ? Go::NotSure : textRun();
    if (go != Go::On)
      return go;
  }
  return Go::On;
}

template <typename Scan> inline FastReading Fast<Scan>::run() {
  Go go = read(lead, base);
  if (go == Go::On) {
    inText = true;
    go = read(text, base + static_cast<std::int64_t>(lead.size()));
  }
  FastReading reading;
  if (cancelled) {
    reading.finished = true;
    reading.outcome = endedAs(Ended::cancelled);
    return reading;
  }
  // The end of the document before the root's end tag is a fault, expat's to tell.
  if (go != Go::Stop)
    return reading;
  // So is a fault the binding found; running out of memory or being cancelled is none.
  if (listener.failure.ended == Ended::failed)
    return reading;
  reading.finished = true;
  reading.read = inText ? static_cast<size_t>(p - text.data()) : 0;
  reading.outcome = std::move(listener.failure);
  return reading;
}

// The position of the event being told, as expat counts: from the lead's first byte, with
// lines ended by LF, CR LF and a lone CR, and columns in characters.
template <typename Scan> Position where(Fast<Scan>& fast) {
  const size_t index = static_cast<size_t>(fast.listener.at - fast.base);
  if (index < fast.known) {
    fast.known = 0;
    fast.knownPosition = {};
  }
  const auto walk = [&](std::string_view buffer, size_t from, size_t to) {
    if (to <= from)
      return;
    const std::string_view part = buffer.substr(from, to - from);
    Position& pos = fast.knownPosition;
    if (const std::uint64_t ends = Scan::lineEnds(part.data(), part.size()); ends == 0) {
      pos.column += characters(part);
    } else {
      pos.line += ends;
      pos.column = characters(part.substr(lastLineStart(part))) + 1;
    }
  };
  const size_t leadSize = fast.lead.size();
  walk(fast.lead, std::min(fast.known, leadSize), std::min(index, leadSize));
  walk(fast.text, std::max(fast.known, leadSize) - leadSize, std::max(index, leadSize) - leadSize);
  fast.known = index;
  return fast.knownPosition;
}

template <typename Scan>
FastReading readWith(EventListener& listener, std::string_view lead, std::string_view text,
                     const std::function<bool()>& tick) {
  Fast<Scan> fast{.listener = listener,
                  .lead = lead,
                  .text = text,
                  .base = listener.watch ? listener.watch->base : 0,
                  .tick = tick};
  listener.where = [&fast] { return where(fast); };
  FastReading reading = fast.run();
  listener.where = nullptr;
  return reading;
}

template <typename Scan>
FastReading readPartWith(EventListener& listener, std::string_view text, Position at) {
  static const std::function<bool()> noTick;
  Fast<Scan> fast{.listener = listener,
                  .lead = {},
                  .text = text,
                  .base = listener.watch ? listener.watch->base : 0,
                  .tick = noTick};
  listener.where = [&fast, at] { return shiftedBy(where(fast), at); };
  fast.inText = true;
  fast.part = true;
  const Go go = fast.read(text, fast.base);
  listener.where = nullptr;
  FastReading reading;
  if (go == Go::NotSure) {
    reading.read = static_cast<size_t>(fast.safe - text.data());
    return reading;
  }
  // A fault the binding finds (a root of another name) is the same whichever reader tells it.
  reading.finished = true;
  reading.read = static_cast<size_t>(fast.p - text.data());
  reading.outcome = listener.failure;
  return reading;
}

} // namespace

FastReading readFastPart(EventListener& listener, std::string_view text, Position at,
                         bool plainScan) {
  return plainScan ? readPartWith<PlainScan>(listener, text, at)
                   : readPartWith<VectorScan>(listener, text, at);
}

FastReading readFast(EventListener& listener, std::string_view lead, std::string_view text,
                     bool plainScan, const std::function<bool()>& tick) {
  return plainScan ? readWith<PlainScan>(listener, lead, text, tick)
                   : readWith<VectorScan>(listener, lead, text, tick);
}

} // namespace tbx2glossary::detail
