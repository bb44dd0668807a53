#include "reading/binding.hpp"

#include "text/line_ends.hpp"

#include <algorithm>
#include <new>

namespace {

void stop(Binding& b) { b.stopped = true; }

Position currentPosition(const Binding& b) { return b.where(b.reader); }

void fail(Binding& b, std::string message) {
  const Position at = currentPosition(b);
  b.failure = failedAt(at.line, at.column, std::move(message));
  stop(b);
}

void cancel(Binding& b) {
  b.failure = endedAs(Ended::cancelled);
  stop(b);
}

using Attributes = std::span<const Attribute>;

void setAttribute(std::string& field, Attributes atts, std::string_view name) {
  for (const Attribute& a : atts)
    if (a.name == name) {
      field = a.value;
      return;
    }
}

void enterField(Binding& b, std::string& field, Place parent) {
  // A repeated string element keeps only the text of its last occurrence.
  field.clear();
  b.field = &field;
  b.fieldParent = parent;
  b.place = Place::Field;
}

// Each start* function binds a child element of the place it is named for and returns true,
// or returns false for an element that binds to nothing there.

bool startRoot(Binding& b, std::string_view name, std::string_view local, Attributes atts) {
  if (local != "martif" && !b.anyRoot) {
    fail(b, wrongRoot(name));
    return true;
  }
  Martif& m = *b.martif;
  m.XMLName.Local = "martif";
  setAttribute(m.Type, atts, "type");
  setAttribute(m.XMLLang, atts, "xml:lang");
  b.rootRead = true;
  b.place = Place::Martif;
  return true;
}

bool startInMartif(Binding& b, std::string_view local) {
  Martif& m = *b.martif;
  if (local == "martifHeader") {
    b.headerRead = true;
    enterField(b, m.MartifHeader, Place::Martif);
    return true;
  }
  if (local == "text") {
    m.MartifText.XMLName.Local = "text";
    b.place = Place::Text;
    return true;
  }
  return false;
}

bool startInText(Binding& b, std::string_view local) {
  if (local != "body")
    return false;
  b.martif->MartifText.MartifBody.XMLName.Local = "body";
  b.place = Place::Body;
  return true;
}

// The line of the open entry's start tag, as the parser counts, at its end tag: the end tag's
// line less the line ends between the two. Asked only for the first entry of a kind, which
// spares the parser counting lines entry by entry.
std::uint64_t entryLine(Binding& b) {
  countOpenEntryLines(b, static_cast<size_t>(b.at));
  return currentPosition(b).line - b.entryLineEnds;
}

// True when the parser has come to a split point it watches for, with the elements open
// there that the next piece was given: it stops there.
bool reachesSplit(Binding& b) {
  SplitWatch& w = *b.watch;
  const std::vector<size_t>& points = *w.points;
  if (w.next == points.size() || static_cast<std::int64_t>(points[w.next]) != b.at ||
      b.open != *w.context)
    return false;
  w.reachedAt = w.next;
  w.reached = true;
  w.where = currentPosition(b);
  stop(b);
  return true;
}

// True when the parser has come to the first entry in <body>: it stops there.
bool reachesFirst(Binding& b) {
  FirstEntry& first = *b.first;
  first.open = b.open; // may run out of memory: found only once it is whole
  first.found = true;
  first.offset = static_cast<size_t>(b.at);
  first.where = currentPosition(b);
  stop(b);
  return true;
}

bool startInBody(Binding& b, std::string_view local, Attributes atts) {
  if (local != "termEntry")
    return false;
  if ((b.watch && reachesSplit(b)) || (b.first && reachesFirst(b)))
    return true;
  TermEntry& entry = b.martif->MartifText.MartifBody.TermEntries.emplace_back();
  b.inEntry = true;
  entry.XMLName.Local = "termEntry";
  setAttribute(entry.Id, atts, "id");
  b.place = Place::TermEntry;
  b.entryAt = b.entryCounted = static_cast<size_t>(b.at);
  b.entryLineEnds = 0;
  b.entryTigSets = 0;
  return true;
}

TermEntry& currentEntry(Binding& b) { return b.martif->MartifText.MartifBody.TermEntries.back(); }

LangSet& currentLangSet(Binding& b) { return currentEntry(b).LangSets.back(); }

bool startInEntry(Binding& b, std::string_view local, Attributes atts) {
  if (local != "langSet")
    return false;
  std::vector<LangSet>& sets = currentEntry(b).LangSets;
  // Nearly every entry has a source and a target: allocate both at once.
  if (sets.empty())
    sets.reserve(2);
  LangSet& set = sets.emplace_back();
  set.XMLName.Local = "langSet";
  setAttribute(set.Lang, atts, "xml:lang");
  b.place = Place::LangSet;
  return true;
}

bool startInLangSet(Binding& b, std::string_view local) {
  LangSet& set = currentLangSet(b);
  if (local == "descripGrp") {
    set.DGrp.XMLName.Local = "descripGrp";
    b.place = Place::DescripGrp;
    return true;
  }
  if (local == "ntig") {
    set.Ntg.XMLName.Local = "ntig";
    b.place = Place::Ntig;
    return true;
  }
  // Terms in <tig> are not read, but the warnings after the rows tell of them.
  if (const size_t sets = currentEntry(b).LangSets.size(); local == "tig" && sets <= 2)
    b.entryTigSets |= static_cast<TigSets>(1u << (sets - 1));
  return false;
}

bool startInDescripGrp(Binding& b, std::string_view local) {
  if (local != "descrip")
    return false;
  enterField(b, currentLangSet(b).DGrp.Description, Place::DescripGrp);
  return true;
}

bool startInNtig(Binding& b, std::string_view local) {
  if (local != "termGrp")
    return false;
  currentLangSet(b).Ntg.TermGroup.XMLName.Local = "termGrp";
  b.place = Place::TermGrp;
  return true;
}

bool startInTermGrp(Binding& b, std::string_view local) {
  TermGrp& group = currentLangSet(b).Ntg.TermGroup;
  if (local == "term")
    enterField(b, group.Term, Place::TermGrp);
  else if (local == "termNote")
    enterField(b, group.TermNote, Place::TermGrp);
  else
    return false;
  return true;
}

bool bindStart(Binding& b, std::string_view name, Attributes atts) {
  const std::string_view local = localName(name);
  switch (b.place) {
  case Place::Root:
    return startRoot(b, name, local, atts);
  case Place::Martif:
    return startInMartif(b, local);
  case Place::Text:
    return startInText(b, local);
  case Place::Body:
    return startInBody(b, local, atts);
  case Place::TermEntry:
    return startInEntry(b, local, atts);
  case Place::LangSet:
    return startInLangSet(b, local);
  case Place::DescripGrp:
    return startInDescripGrp(b, local);
  case Place::Ntig:
    return startInNtig(b, local);
  case Place::TermGrp:
    return startInTermGrp(b, local);
  case Place::Field:
  case Place::Done:
    break;
  }
  return false;
}

bool cancelled(const Binding& b) {
  return b.watch && b.watch->cancelled && b.watch->cancelled->load(std::memory_order_relaxed);
}

} // namespace

void startElement(Binding& b, std::string_view name, Attributes atts, std::int64_t offset) {
  if (b.stopped)
    return;
  b.at = offset;
  if (cancelled(b))
    return cancel(b);
  if (b.watch && !passPoints(*b.watch, offset))
    return cancel(b);
  try {
    if (b.skip != 0)
      ++b.skip;
    else if (!bindStart(b, name, atts))
      b.skip = 1;
    if (!b.stopped)
      pushOpen(b.open, name);
  } catch (const std::bad_alloc&) {
    failOutOfMemory(b);
  }
}

void endElement(Binding& b, std::int64_t offset) {
  if (b.stopped)
    return;
  b.at = offset;
  popOpen(b.open);
  if (b.skip != 0) {
    --b.skip;
    return;
  }
  switch (b.place) {
  case Place::Field:
    b.field = nullptr;
    b.place = b.fieldParent;
    return;
  case Place::Martif:
    // Whatever follows the root's end tag is not looked at.
    b.place = Place::Done;
    stop(b);
    return;
  case Place::Text:
    b.place = Place::Martif;
    return;
  case Place::Body:
    b.place = Place::Text;
    return;
  case Place::TermEntry:
    if (noteEntry(b.facts, currentEntry(b), b.entryTigSets))
      setFirstLines(b.facts, entryLine(b));
    b.inEntry = false;
    b.place = Place::Body;
    return;
  case Place::LangSet:
    b.place = Place::TermEntry;
    return;
  case Place::DescripGrp:
  case Place::Ntig:
    b.place = Place::LangSet;
    return;
  case Place::TermGrp:
    b.place = Place::Ntig;
    return;
  case Place::Root:
  case Place::Done:
    return;
  }
}

void characterData(Binding& b, std::string_view text) {
  if (b.stopped)
    return;
  if (cancelled(b))
    return cancel(b);
  // A reader may tell one text in several parts: append, never assign.
  if (b.field && b.skip == 0) {
    try {
      b.field->append(text);
    } catch (const std::bad_alloc&) {
      failOutOfMemory(b);
    }
  }
}

void pushOpen(OpenElements& open, std::string_view name) {
  open.names += name;
  open.ends.push_back(open.names.size());
}

void popOpen(OpenElements& open) {
  open.ends.pop_back();
  open.names.resize(open.ends.empty() ? 0 : open.ends.back());
}

std::string_view innermost(const OpenElements& open) {
  const size_t n = open.ends.size();
  if (n == 0)
    return {};
  const size_t begin = n < 2 ? 0 : open.ends[n - 2];
  return std::string_view(open.names).substr(begin, open.ends[n - 1] - begin);
}

bool passPoints(SplitWatch& watch, std::int64_t offset) {
  const std::vector<size_t>& points = *watch.points;
  for (; watch.next < points.size() && static_cast<std::int64_t>(points[watch.next]) < offset;
       ++watch.next)
    if (watch.passed && !watch.passed(watch.next))
      return false;
  return true;
}

void failOutOfMemory(Binding& b) {
  b.failure = outOfMemory();
  b.stopped = true;
}

void countOpenEntryLines(Binding& b, size_t upTo) {
  upTo = std::min(upTo, b.doc.size());
  // A CR whose LF may follow is left for the next count: CR LF ends one line.
  if (upTo > b.entryCounted && b.doc[upTo - 1] == '\r')
    --upTo;
  if (!b.inEntry || upTo <= b.entryCounted)
    return;
  const std::string_view part = b.doc.substr(b.entryCounted, upTo - b.entryCounted);
  b.entryLineEnds += lineEnds(part);
  b.entryCounted = upTo;
}
