#pragma once

// What a message advises a person to do that a front end names: the front ends' words for
// their ways of reading more of a term base, and where the system shows a file's permissions.
// The step after a fault of the term base is next_step.hpp's.

#include "platform/system_kind.hpp"

#include <string>
#include <string_view>

namespace tbx2glossary {

// How a person has terms kept in <tig> read: with the README's rewrite before the program
// runs, or in the page with its own choice.
inline constexpr std::string_view readmeTigAdvice =
    "\"Terms in <tig>\" in the README shows a one-line rewrite that has them read";
inline constexpr std::string_view pageTigAdvice =
    "the choice \"Read the terms in <tig> as well\" below has them read";

// What a person does where a row holds one of several terms, lacks a definition the entry
// holds, or holds a note of any type: the console program reads as it does, the page has its
// choices.
inline constexpr std::string_view programTermAdvice =
    "check those rows against the term base, or convert it in the page tbx2glossary.html, which "
    "can take the first or the preferred term";
inline constexpr std::string_view pageTermAdvice =
    "the choice \"Term of a language set\" below takes the first or the preferred one";
inline constexpr std::string_view programDefinitionAdvice =
    "move those definitions into langSet/descripGrp/descrip in the term base, or convert it in "
    "the page tbx2glossary.html, which can take them";
inline constexpr std::string_view pageDefinitionAdvice =
    "the choice \"Definition from elsewhere in the entry where the language set has none\" "
    "below takes them";
inline constexpr std::string_view programNoteAdvice =
    "convert the term base in the page tbx2glossary.html, which can take the termNotes of one "
    "type alone";
inline constexpr std::string_view pageNoteAdvice =
    "the choice \"Note column: termNotes of type\" below takes the termNotes of one type alone";

// Where a person sees who may read or write a file and its folder, in words that fit in a
// message's parentheses: ls -l on POSIX, Explorer's Properties on Windows.
std::string_view permissionsWords(SystemKind system);

} // namespace tbx2glossary
