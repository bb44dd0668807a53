#pragma once

// The step a failure's message ends with: what most likely lies behind a fault of the term
// base, and what to do about it with the tools of the system at hand.

#include "platform/system_kind.hpp"
#include "reading/outcome/fault.hpp"
#include "words/file_names.hpp"

#include <string>
#include <string_view>

namespace tbx2glossary::detail {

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

// The names a rewrite of the term base file gives: the new file it writes first, and the name
// the original keeps once the new file has taken its place.
struct RewriteNames {
  std::string written;
  std::string original;
};

RewriteNames rewriteNames(std::string_view file);

// What to do after a fault of a likely cause (encoding: the one the fault names, for a
// conversion).
std::string nextStep(const FileNames& names, LikelyCause cause, std::string_view encoding,
                     SystemKind system);

} // namespace tbx2glossary::detail
