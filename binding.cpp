#include "binding.hpp"

#include <algorithm>
#include <new>

namespace {

void fail(Binding& b, std::string message) {
  const XML_Size line = XML_GetCurrentLineNumber(b.parser);
  const XML_Size column = XML_GetCurrentColumnNumber(b.parser);
  b.failed = true;
  b.failure = ReadOutcome{false, line, column + 1, std::move(message)};
  XML_StopParser(b.parser, XML_FALSE);
}

const XML_Char* attribute(const XML_Char** atts, std::string_view name) {
  for (; *atts; atts += 2)
    if (name == atts[0])
      return atts[1];
  return nullptr;
}

void setAttribute(std::string& field, const XML_Char** atts, std::string_view name) {
  if (const XML_Char* value = attribute(atts, name))
    field = value;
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

bool startRoot(Binding& b, const XML_Char* name, std::string_view local, const XML_Char** atts) {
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

// The offset in the document of the current event.
size_t offsetInDocument(const Binding& b) {
  return static_cast<size_t>((b.watch ? b.watch->base : 0) + XML_GetCurrentByteIndex(b.parser));
}

// The line of the open entry's start tag, as the parser counts, at its end tag: the end tag's
// line less the line ends between the two. Asked only for the first entry of a kind, which
// spares the parser counting lines entry by entry.
std::uint64_t entryLine(Binding& b) {
  countOpenEntryLines(b, offsetInDocument(b));
  return XML_GetCurrentLineNumber(b.parser) - b.entryLineEnds;
}

// True when the parser has come to a split point it watches for: it stops there.
bool reachesSplit(Binding& b) {
  SplitWatch& w = *b.watch;
  const std::int64_t offset = w.base + XML_GetCurrentByteIndex(b.parser);
  if (w.findFirst) {
    w.firstContext = b.openNames;
    w.firstEnds = b.openEnds;
    w.reachedAt = static_cast<size_t>(offset);
  } else {
    const std::vector<size_t>& points = *w.points;
    while (w.next < points.size() && static_cast<std::int64_t>(points[w.next]) < offset)
      ++w.next;
    if (w.next == points.size() || static_cast<std::int64_t>(points[w.next]) != offset ||
        b.openNames != w.context)
      return false;
    w.reachedAt = w.next;
  }
  w.reached = true;
  w.where = {XML_GetCurrentLineNumber(b.parser), XML_GetCurrentColumnNumber(b.parser) + 1};
  XML_StopParser(b.parser, XML_FALSE);
  return true;
}

bool startInBody(Binding& b, std::string_view local, const XML_Char** atts) {
  if (local != "termEntry")
    return false;
  if (b.watch && reachesSplit(b))
    return true;
  TermEntry& entry = b.martif->MartifText.MartifBody.TermEntries.emplace_back();
  b.inEntry = true;
  entry.XMLName.Local = "termEntry";
  setAttribute(entry.Id, atts, "id");
  b.place = Place::TermEntry;
  b.entryAt = b.entryCounted = offsetInDocument(b);
  b.entryLineEnds = 0;
  b.entryTigSets = 0;
  return true;
}

TermEntry& currentEntry(Binding& b) { return b.martif->MartifText.MartifBody.TermEntries.back(); }

LangSet& currentLangSet(Binding& b) { return currentEntry(b).LangSets.back(); }

bool startInEntry(Binding& b, std::string_view local, const XML_Char** atts) {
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

bool startElement(Binding& b, const XML_Char* name, const XML_Char** atts) {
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

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** atts) {
  Binding& b = *static_cast<Binding*>(userData);
  if (b.watch && b.watch->cancelled && b.watch->cancelled->load(std::memory_order_relaxed))
    return fail(b, "cancelled");
  if (b.skip != 0) {
    ++b.skip;
  } else {
    try {
      if (!startElement(b, name, atts))
        b.skip = 1;
    } catch (const std::bad_alloc&) {
      return fail(b, "out of memory");
    }
  }
  try {
    b.openNames += name;
    b.openEnds.push_back(b.openNames.size());
  } catch (const std::bad_alloc&) {
    fail(b, "out of memory");
  }
}

void XMLCALL onEnd(void* userData, const XML_Char*) {
  Binding& b = *static_cast<Binding*>(userData);
  b.openEnds.pop_back();
  b.openNames.resize(b.openEnds.empty() ? 0 : b.openEnds.back());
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
    XML_StopParser(b.parser, XML_FALSE);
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

void XMLCALL onText(void* userData, const XML_Char* s, int len) {
  Binding& b = *static_cast<Binding*>(userData);
  // expat may hand one text node over in several calls: append, never assign.
  if (b.field && b.skip == 0) {
    try {
      b.field->append(s, static_cast<size_t>(len));
    } catch (const std::bad_alloc&) {
      fail(b, "out of memory");
    }
  }
}

} // namespace

void bindHandlers(XML_Parser parser, Binding& binding) {
  binding.parser = parser;
  XML_SetUserData(parser, &binding);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
}

void countOpenEntryLines(Binding& b, size_t upTo) {
  upTo = std::min(upTo, b.doc.size());
  // A CR whose LF may follow is left for the next count: CR LF ends one line.
  if (upTo > b.entryCounted && b.doc[upTo - 1] == '\r')
    --upTo;
  if (!b.inEntry || upTo <= b.entryCounted)
    return;
  const std::string_view part = b.doc.substr(b.entryCounted, upTo - b.entryCounted);
  b.entryLineEnds += positionAt(part, part.size()).line - 1;
  b.entryCounted = upTo;
}
