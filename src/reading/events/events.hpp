#pragma once

// What a reader tells as it reads a stretch of the document, and what follows from it beyond
// the records: the reader tells of elements and text in document order, by the functions
// below; they keep the open elements, stop the reading at a failure, at the root's end tag,
// at a split point, hear whether the reading is still wanted, count
// the lines the warnings need, and pass the elements on to the binding. They do not know
// which reader tells them.

#include "reading/events/binding.hpp"
#include "reading/events/entry_lines.hpp"
#include "reading/events/open_elements.hpp"
#include "reading/events/split_watch.hpp"
#include "reading/outcome/outcome.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

struct EventListener {
  Binding binding;
  // Where the event being told stands, as the reader telling it counts: asked only for a
  // message, a split point, and the first entry of a kind. Set by the reader while it reads.
  std::function<Position()> where;
  // The offset in the document of the event being told; negative in the start tags given to a
  // piece's reader before the document's bytes.
  std::int64_t at = 0;
  // Reading stopped (at a failure, the root's end tag or a split point): the reader is to
  // read no further, and no later event changes anything.
  bool stopped = false;
  // Not ok once reading failed, was cancelled or ran out of memory in an event.
  ReadOutcome failure;
  OpenElements open;
  // The entities the document type declaration declares, for a message about a reference to
  // one; none when null.
  const std::vector<std::string>* declared = nullptr;
  SplitWatch* watch = nullptr;
  EntryLines lines;
};

// The events a reader tells: a start tag (an empty-element tag is a start and an end), the
// end tag of the innermost open element, and character data (one text may come in several
// parts). offset is that of the tag's '<' in the document; the reader stops once
// listener.stopped is set. Memory that runs out throws std::bad_alloc, for the reading of the
// stretch to end with (readStretch).
void startElement(EventListener& listener, std::string_view name,
                  std::span<const Attribute> attributes, std::int64_t offset);
void endElement(EventListener& listener, std::int64_t offset);
void characterData(EventListener& listener, std::string_view text);

// Whether character data told now would be kept: a reader need not tell what would not.
inline bool takesText(const EventListener& listener) {
  return takesText(listener.binding) && !listener.stopped;
}

// Reading failed for want of memory.
void failOutOfMemory(EventListener& listener);

// The reading failed: the entry being read is incomplete and goes.
void dropOpenEntry(EventListener& listener);

} // namespace tbx2glossary::detail
