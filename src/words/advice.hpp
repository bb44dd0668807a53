#pragma once

// What a message advises a person to do: the step after a fault of the term base, with the
// tools of the system at hand, and the front ends' words for their ways of reading more of it.

#include "platform/system_kind.hpp"
#include "reading/outcome/outcome.hpp"

#include <string>
#include <string_view>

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

// What most likely lies behind a fault in the document: a failure's message ends with it and
// with what to do.
enum class LikelyCause : unsigned char {
  None,           // the message itself says what to do
  BrokenMarkup,   // markup that XML does not allow: mend it, or export the term base again
  LegacyEncoding, // bytes that are not UTF-8: saved in an encoding such as Windows-1252
  CutShort,       // the document ends too early: a download or a copy cut short
  Encoding,       // the file is in another encoding, which the fault names
  Empty,          // the file holds no byte
};

LikelyCause likelyCause(FaultKind kind);

// How to convert the term base file from encoding (an encoding name, or "UTF-16" or "UTF-32")
// to UTF-8 and change its declaration to say so, with what system offers, in words that end a
// message. A command given writes the new file first, and only once that has worked moves file
// to its name for the original and the new file to file: pasted whole or cut short, it never
// loses the file.
std::string conversionWords(SystemKind system, std::string_view encoding, std::string_view file);

// Where a person sees who may read or write a file and its folder, in words that fit in a
// message's parentheses: ls -l on POSIX, Explorer's Properties on Windows.
std::string_view permissionsWords(SystemKind system);

// The names a rewrite of the term base file gives: the new file it writes first, and the name
// the original keeps once the new file has taken its place.
struct RewriteNames {
  std::string written;
  std::string original;
};

RewriteNames rewriteNames(std::string_view file);
