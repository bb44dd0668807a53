#pragma once

#include "reading/failures.hpp"
#include "termbase/entry_facts.hpp"
#include "termbase/termbase.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where a parser stands: the record whose element is open, or a string field's element.
enum class Place : unsigned char {
  Root,
  Martif,
  Text,
  Body,
  TermEntry,
  LangSet,
  DescripGrp,
  Ntig,
  TermGrp,
  Field,
  Done,
};

// The elements open where a parser stands, outermost first, by their qualified names.
struct OpenElements {
  std::string names;        // end to end
  std::vector<size_t> ends; // where each name ends in names
  bool operator==(const OpenElements&) const = default;
};

void pushOpen(OpenElements& open, std::string_view name);
void popOpen(OpenElements& open);
// The innermost open element's name; empty when none is open.
std::string_view innermost(const OpenElements& open);

// Split points of a document read in pieces: offsets of <termEntry> start tags (any prefix)
// that may stand directly in <body>. A parser watching them stops at the first one it meets
// as a start tag with exactly the expected elements open around it: from there on, the
// parser of the next piece has read the document as this one would have.
struct SplitWatch {
  const std::vector<size_t>* points = nullptr; // ascending offsets in the document
  size_t next = 0;                             // the first point not yet passed
  std::int64_t base = 0;                       // offset in the document of the parser's first byte
  const OpenElements* context = nullptr;       // the elements open at every split point
  // Told of each point the parser goes past without stopping there; returns false when the
  // parser is to stop reading.
  std::function<bool(size_t point)> passed;
  // Set once reached: the point's index, and where the parser counted it.
  bool reached = false;
  size_t reachedAt = 0;
  Position where;
  // Raised when what this parser reads is no longer wanted.
  const std::atomic<bool>* cancelled = nullptr;
};

// Tells watch of the points before offset that the parser is past: false when it is to stop.
bool passPoints(SplitWatch& watch, std::int64_t offset);

// The first entry in <body>: a parser looking for it stops there.
struct FirstEntry {
  bool found = false;
  size_t offset = 0; // of its start tag, from the parser's first byte
  Position where;
  OpenElements open; // the elements open around it
};

// What the binding knows while a reader fills a Martif from one stretch of the document: the
// reader tells it of elements and text in document order, by the functions below, and the
// binding turns them into records. It does not know which reader drives it.
struct Binding {
  Martif* martif = nullptr;
  // Where the event being told stands, as the reader driving the binding counts: asked only
  // for a message, a split point, and the first entry of a kind.
  Position (*where)(const void* reader) = nullptr;
  const void* reader = nullptr;
  // The offset in the document of the event being told; negative in the start tags given to a
  // piece's reader before the document's bytes.
  std::int64_t at = 0;
  Place place = Place::Root;
  // While place is Field: the string being filled, and the place to return to.
  std::string* field = nullptr;
  Place fieldParent = Place::Root;
  // Depth inside elements that bind to nothing; everything in them is passed over.
  std::uint64_t skip = 0;
  bool inEntry = false;
  // Reading stopped (at a failure, the root's end tag or a split point): the reader is to
  // read no further, and no later event changes anything.
  bool stopped = false;
  // Not ok once reading failed in a handler.
  ReadOutcome failure;
  // The root's start tag was accepted.
  bool rootRead = false;
  // A <martifHeader> was read (a piece's header replaces the one read before it).
  bool headerRead = false;
  // Only an error message reads them, but by then the parsed input may be gone.
  OpenElements open;
  // The entities the document type declaration declares, for a message about a reference to
  // one; none when null.
  const std::vector<std::string>* declared = nullptr;
  // Takes a root of any name in place of <martif> (the XML conformance test needs it).
  bool anyRoot = false;
  SplitWatch* watch = nullptr;
  FirstEntry* first = nullptr;
  // For the warnings after the rows: the facts of the entries completed; the document from the
  // root on, where the open entry's start tag is at entryAt; the line ends of the open entry
  // counted so far, before entryCounted; which of its first two language sets hold a <tig>.
  EntryFacts facts;
  std::string_view doc;
  size_t entryAt = 0;
  size_t entryCounted = 0;
  std::uint64_t entryLineEnds = 0;
  TigSets entryTigSets = 0;
};

// An attribute of a start tag, its value as XML gives it to an application (references
// replaced, white space normalized).
struct Attribute {
  std::string_view name;
  std::string_view value;
};

// The events a reader tells: a start tag (an empty-element tag is a start and an end), the
// end tag of the innermost open element, and character data (one text may come in several
// parts). offset is that of the tag's '<' in the document; the reader stops once
// binding.stopped is set.
void startElement(Binding& binding, std::string_view name, std::span<const Attribute> attributes,
                  std::int64_t offset);
void endElement(Binding& binding, std::int64_t offset);
void characterData(Binding& binding, std::string_view text);

// Whether character data told now would be kept: a reader need not tell what would not.
inline bool takesText(const Binding& binding) {
  return binding.field && binding.skip == 0 && !binding.stopped;
}

// Reading failed for want of memory.
void failOutOfMemory(Binding& binding);

// Counts the line ends of binding's open entry, if any, before offset upTo of the document:
// the input there is about to be given back, and the line of the entry's start tag may be
// wanted at its end.
void countOpenEntryLines(Binding& binding, size_t upTo);
