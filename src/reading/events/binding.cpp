#include "reading/events/binding.hpp"

#include "reading/events/binding_apart.hpp"

#include "text/xml_chars.hpp"

#include <cstring>

namespace tbx2glossary::detail {

namespace {

using Attributes = std::span<const Attribute>;

void setAttribute(std::string& field, Attributes atts, std::string_view name) {
  for (const Attribute& a : atts)
    if (a.name == name) {
      field = a.value;
      return;
    }
}

std::string_view attribute(Attributes atts, std::string_view name) {
  for (const Attribute& a : atts)
    if (a.name == name)
      return a.value;
  return {};
}

void enterField(Binding& b, std::string& field, Place parent, FieldKind kind = FieldKind::Plain) {
  // A repeated string element keeps only the text of its last occurrence.
  field.clear();
  b.field = &field;
  b.fieldParent = parent;
  b.place = Place::Field;
  b.fieldKind = kind;
}

// Whether a and b hold the same bytes, compared in line eight at a time: a call to memcmp costs
// more than the few bytes of a name.
bool sameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size())
    return false;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y)
      return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

// An index of no type in facts.noteTypes.
constexpr std::uint32_t noNoteType = UINT32_MAX;

// A descrip of type definition outside the row's descripGrp: read apart where it may give the
// row its definition (place: kind's), passed over elsewhere.
bool startDefinition(Binding& b, Attributes atts, FieldKind kind) {
  if (attribute(atts, "type") != "definition")
    return false;
  enterField(b, b.pending, b.place, kind);
  return true;
}

// A descripGrp outside the row's, whose descrip of type definition is read as its parent's.
void enterDefinitionGrp(Binding& b) {
  b.groupParent = b.place;
  b.place = Place::DefinitionGrp;
}

// A termGrp (or a <tig> read as one) begins.
void startGroup(Binding& b) {
  if (!b.apart)
    return;
  b.group.Term.clear();
  b.group.TermNote.clear();
  b.groupPreferred = false;
}

// The type of a termNote read in the note column's place of the source language set, for the
// facts: the types of the entry, and whether the set mixes them.
void noteTermNoteType(Binding& b, std::string_view type) {
  if (type.empty())
    return;
  // Nearly always the type of the termNote before: one comparison, of a few bytes, in line.
  std::uint32_t index = b.facts.hints.noteType;
  const std::vector<LanguageCount>& met = b.facts.noteTypes.met;
  if (index >= met.size() || !sameText(met[index].language, type))
    index = listName(b.facts.noteTypes, type, b.facts.hints.noteType);
  if (index < mostLanguages)
    b.marks.noteTypes |= std::uint64_t{1} << index;
  else
    b.marks.moreNoteTypes = true;
  if (b.setNoteType == noNoteType)
    b.setNoteType = index;
  else if (b.setNoteType != index)
    b.setMixedNotes = true;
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
  // The martifHeader is never written: passed over, as any element that binds to nothing.
  if (local == "text") {
    b.martif->MartifText.XMLName.Local = "text";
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

bool startInBody(Binding& b, std::string_view local) {
  if (local != "termEntry")
    return false;
  TermEntry& entry = b.martif->MartifText.MartifBody.TermEntries.emplace_back();
  b.inEntry = true;
  // Its id is never written, and not kept: an attribute value may be of any length.
  entry.XMLName.Local = "termEntry";
  b.place = Place::TermEntry;
  b.marks = {};
  b.noteTypesBefore = b.facts.noteTypes.met.size();
  b.apart = b.choice && b.choice->term != TermChoice::Last;
  b.preferred = b.choice && b.choice->term == TermChoice::Preferred;
  b.noteType = b.choice && !b.choice->noteType.empty() ? &b.choice->noteType : nullptr;
  b.setDefinition.clear();
  b.entryDefinition.clear();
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
  if (local != "langSet") {
    if (local == "descrip")
      return startDefinition(b, atts, FieldKind::EntryDefinition);
    if (local != "descripGrp")
      return false;
    enterDefinitionGrp(b);
    return true;
  }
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
  const TermEntry& entry = currentEntry(b);
  const size_t index = sets.size() - 1;
  b.setRole =
      static_cast<unsigned char>((index == entry.SourceSet) | (index == entry.TargetSet) << 1);
  b.setTerms = 0;
  b.setNoteType = noNoteType;
  b.setMixedNotes = false;
  b.keptTerm = false;
  b.keptPreferred = false;
  return true;
}

// Whether the language set open is the row's source set.
bool inSourceSet(const Binding& b) { return b.setRole & 1; }

bool startInLangSet(Binding& b, std::string_view local, Attributes atts) {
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
  if (local == "tig" && b.choice && b.choice->termsInTig) {
    // Read as <ntig><termGrp>...</termGrp></ntig>: its children are those of a <termGrp>.
    set.Ntg.XMLName.Local = "ntig";
    set.Ntg.TermGroup.XMLName.Local = "termGrp";
    b.place = Place::Tig;
    startGroup(b);
    return true;
  }
  if (local != "tig") {
    if (local == "descrip" && inSourceSet(b))
      return startDefinition(b, atts, FieldKind::SetDefinition);
    return false;
  }
  // Terms in <tig> are not read, but the warnings after the rows tell of them.
  b.marks.tigSets |= b.setRole;
  return false;
}

bool startInDescripGrp(Binding& b, std::string_view local) {
  if (local != "descrip")
    return false;
  enterField(b, currentLangSet(b).DGrp.Description, Place::DescripGrp);
  return true;
}

// A descrip or a descripGrp under an ntig, a termGrp or a <tig>: the source set's definitions.
bool startUnderTerm(Binding& b, std::string_view local, Attributes atts) {
  if (!inSourceSet(b))
    return false;
  if (local == "descrip")
    return startDefinition(b, atts, FieldKind::SetDefinition);
  if (local != "descripGrp")
    return false;
  enterDefinitionGrp(b);
  return true;
}

bool startInNtig(Binding& b, std::string_view local, Attributes atts) {
  if (local != "termGrp")
    return startUnderTerm(b, local, atts);
  currentLangSet(b).Ntg.TermGroup.XMLName.Local = "termGrp";
  b.place = Place::TermGrp;
  startGroup(b);
  return true;
}

bool startInTermGrp(Binding& b, std::string_view local, Attributes atts) {
  TermGrp& group = b.apart ? b.group : currentLangSet(b).Ntg.TermGroup;
  if (local == "term") {
    ++b.setTerms;
    // Read apart, a termGrp of several terms gives its first.
    if (b.apart && !group.Term.empty())
      return false;
    enterField(b, group.Term, b.place);
    return true;
  }
  if (local != "termNote")
    return startUnderTerm(b, local, atts);
  const std::string_view type = attribute(atts, "type");
  if (inSourceSet(b))
    noteTermNoteType(b, type);
  // Under Preferred, whether the term is preferred is read whatever the note column takes.
  const bool status = b.preferred && type == "administrativeStatus";
  const FieldKind kind = status ? FieldKind::Status : FieldKind::Plain;
  if (!b.noteType || type == *b.noteType)
    enterField(b, group.TermNote, b.place, kind);
  else if (status)
    enterField(b, b.pending, b.place, kind);
  else
    return false;
  return true;
}

bool startInDefinitionGrp(Binding& b, std::string_view local, Attributes atts) {
  if (local != "descrip")
    return false;
  return startDefinition(b, atts,
                         b.groupParent == Place::TermEntry ? FieldKind::EntryDefinition
                                                           : FieldKind::SetDefinition);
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
    return startInBody(b, local);
  case Place::TermEntry:
    return startInEntry(b, local, atts);
  case Place::LangSet:
    return startInLangSet(b, local, atts);
  case Place::DescripGrp:
    return startInDescripGrp(b, local);
  case Place::Ntig:
    return startInNtig(b, local, atts);
  case Place::TermGrp:
  case Place::Tig:
    return startInTermGrp(b, local, atts);
  case Place::DefinitionGrp:
    return startInDefinitionGrp(b, local, atts);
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
    if (b.fieldKind != FieldKind::Plain)
      endField(b);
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
    b.marks.definition = b.setDefinition.empty() ? &b.entryDefinition : &b.setDefinition;
    b.marks.takeDefinition = b.choice && b.choice->definitionElsewhere;
    const bool wanted = noteEntry(b.facts, currentEntry(b), b.marks);
    b.inEntry = false;
    b.place = Place::Body;
    return wanted ? BoundEnd::EntryWantingLine : BoundEnd::Other;
  }
  case Place::LangSet:
    if (b.setTerms > 1 && b.setRole != 0)
      b.marks.severalTerms = true;
    if (b.setMixedNotes && !b.noteType)
      b.marks.mixedNotes = true;
    b.place = Place::TermEntry;
    break;
  case Place::Tig:
    if (b.apart)
      endGroupApart(b);
    b.place = Place::LangSet;
    break;
  case Place::DescripGrp:
  case Place::Ntig:
    b.place = Place::LangSet;
    break;
  case Place::TermGrp:
    if (b.apart)
      endGroupApart(b);
    b.place = Place::Ntig;
    break;
  case Place::DefinitionGrp:
    b.place = b.groupParent;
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
  // The types of termNotes that only the entry dropped held are not listed.
  b.facts.noteTypes.met.resize(b.noteTypesBefore);
}

} // namespace tbx2glossary::detail
