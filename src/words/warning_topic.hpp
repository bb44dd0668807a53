#pragma once

// What a warning is about, as a number that crosses to the page and a name for it.

#include <string_view>

namespace tbx2glossary {

// What a warning is about, so that a front end can place the choice that answers it there:
// nothing a choice answers, terms kept in <tig>, a language set of several terms, a
// definition elsewhere in the entry, termNotes of several types, the languages of the columns.
enum class WarningTopic : unsigned char {
  None,
  TermsInTig,
  Term,
  DefinitionElsewhere,
  NoteType,
  Languages
};

inline constexpr WarningTopic warningTopics[] = {
    WarningTopic::None,     WarningTopic::TermsInTig,
    WarningTopic::Term,     WarningTopic::DefinitionElsewhere,
    WarningTopic::NoteType, WarningTopic::Languages};

// The topic as a front end names it: "none", "termsInTig", "term", "definitionElsewhere",
// "noteType", "languages".
std::string_view warningTopicName(WarningTopic topic);

} // namespace tbx2glossary
