#include "reading/events/binding.hpp"

#include "text/xml_chars.hpp"

namespace {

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

bool startRoot(Binding& b, std::string_view local, Attributes atts) {
  if (local != "martif" && !b.anyRoot)
    return false;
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

bool startInBody(Binding& b, std::string_view local, Attributes atts) {
  if (local != "termEntry")
    return false;
  TermEntry& entry = b.martif->MartifText.MartifBody.TermEntries.emplace_back();
  b.inEntry = true;
  entry.XMLName.Local = "termEntry";
  setAttribute(entry.Id, atts, "id");
  b.place = Place::TermEntry;
  b.entryTigSets = 0;
  if (const RowChoice* choice = b.choice) {
    // A chosen language's set is not known until one of its language is met.
    if (!choice->sourceLanguage.empty())
      entry.SourceSet = noLangSet;
    if (!choice->targetLanguage.empty())
      entry.TargetSet = noLangSet;
  }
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
  if (const RowChoice* choice = b.choice) {
    // The first set of a chosen language is the row's; xml:lang is compared as written.
    TermEntry& entry = currentEntry(b);
    const auto index = static_cast<std::uint32_t>(sets.size() - 1);
    if (entry.SourceSet == noLangSet && set.Lang == choice->sourceLanguage)
      entry.SourceSet = index;
    if (entry.TargetSet == noLangSet && set.Lang == choice->targetLanguage)
      entry.TargetSet = index;
  }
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
  if (local != "tig")
    return false;
  if (b.choice && b.choice->termsInTig) {
    // Read as <ntig><termGrp>...</termGrp></ntig>: its children are those of a <termGrp>.
    set.Ntg.XMLName.Local = "ntig";
    set.Ntg.TermGroup.XMLName.Local = "termGrp";
    b.place = Place::Tig;
    return true;
  }
  // Terms in <tig> are not read, but the warnings after the rows tell of them.
  const TermEntry& entry = currentEntry(b);
  const size_t index = entry.LangSets.size() - 1;
  if (index == entry.SourceSet)
    b.entryTigSets |= 1;
  if (index == entry.TargetSet)
    b.entryTigSets |= 2;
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
    enterField(b, group.Term, b.place);
  else if (local == "termNote")
    enterField(b, group.TermNote, b.place);
  else
    return false;
  return true;
}

// Binds a start tag where no element is skipped: false when it binds to nothing.
bool bindChild(Binding& b, std::string_view local, Attributes atts) {
  switch (b.place) {
  case Place::Root:
    return startRoot(b, local, atts);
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
  case Place::Tig:
    return startInTermGrp(b, local);
  case Place::Field:
  case Place::Done:
    break;
  }
  return false;
}

} // namespace

bool bindStart(Binding& b, std::string_view name, Attributes atts) {
  if (b.skip != 0) {
    ++b.skip;
    return true;
  }
  if (bindChild(b, localName(name), atts))
    return true;
  if (b.place == Place::Root)
    return false; // a root of another name
  b.skip = 1;
  return true;
}

BoundEnd bindEnd(Binding& b) {
  if (b.skip != 0) {
    --b.skip;
    return BoundEnd::Other;
  }
  switch (b.place) {
  case Place::Field:
    b.field = nullptr;
    b.place = b.fieldParent;
    break;
  case Place::Martif:
    b.place = Place::Done;
    return BoundEnd::Root;
  case Place::Text:
    b.place = Place::Martif;
    break;
  case Place::Body:
    b.place = Place::Text;
    break;
  case Place::TermEntry: {
    const bool wanted = noteEntry(b.facts, currentEntry(b), b.entryTigSets);
    b.inEntry = false;
    b.place = Place::Body;
    return wanted ? BoundEnd::EntryWantingLine : BoundEnd::Other;
  }
  case Place::LangSet:
    b.place = Place::TermEntry;
    break;
  case Place::DescripGrp:
  case Place::Ntig:
  case Place::Tig:
    b.place = Place::LangSet;
    break;
  case Place::TermGrp:
    b.place = Place::Ntig;
    break;
  case Place::Root:
  case Place::Done:
    break;
  }
  return BoundEnd::Other;
}

void bindText(Binding& b, std::string_view text) {
  // A reader may tell one text in several parts: append, never assign.
  if (takesText(b))
    b.field->append(text);
}

void dropOpenEntry(Binding& b) {
  if (!b.inEntry)
    return;
  b.martif->MartifText.MartifBody.TermEntries.pop_back();
  b.inEntry = false;
}
