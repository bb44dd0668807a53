// The binding's work that the plain reading never does, out of line: the end of a termGrp read
// apart under a choice of term, and the end of a field that is not a record's. Kept apart from
// binding.cpp so that bindEnd, called at every end tag, stays small.

#include "reading/events/binding_apart.hpp"

#include <string_view>

namespace tbx2glossary::detail {

namespace {

// text without the white space XML may put around it.
std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && space(text.back()))
    text.remove_suffix(1);
  return text;
}

} // namespace

// A termGrp ends: under TermChoice First and Preferred, its term and note become the language
// set's where the set holds no term yet, or, Preferred, it is the first preferred.
void endGroupApart(Binding& b) {
  const bool hasTerm = !b.group.Term.empty();
  const bool take = !b.keptTerm || (b.choice->term == TermChoice::Preferred && b.groupPreferred &&
                                    hasTerm && !b.keptPreferred);
  if (!take)
    return;
  TermGrp& kept = b.martif->MartifText.MartifBody.TermEntries.back().LangSets.back().Ntg.TermGroup;
  kept.Term.swap(b.group.Term);
  kept.TermNote.swap(b.group.TermNote);
  b.keptTerm = hasTerm;
  b.keptPreferred = hasTerm && b.groupPreferred;
}

// The end of a field that is not plain text of a record.
void endField(Binding& b) {
  switch (b.fieldKind) {
  case FieldKind::SetDefinition:
    if (!b.pending.empty())
      b.setDefinition.swap(b.pending);
    break;
  case FieldKind::EntryDefinition:
    if (!b.pending.empty())
      b.entryDefinition.swap(b.pending);
    break;
  case FieldKind::Status:
    if (trimmed(*b.field) == "preferredTerm-admn-sts")
      b.groupPreferred = true;
    break;
  case FieldKind::Plain:
    break;
  }
  b.fieldKind = FieldKind::Plain;
}

} // namespace tbx2glossary::detail
