#include "words/advice.hpp"
#include "words/next_step.hpp"

#include <algorithm>

namespace tbx2glossary::detail {

namespace {

// name as one word of a shell command: as it is when it holds only characters the shell takes
// literally, else in single quotes.
std::string shellWord(std::string_view name) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '/';
  };
  if (!name.empty() && name.front() != '-' && std::all_of(name.begin(), name.end(), plain))
    return std::string(name);
  std::string word = "'";
  for (const char c : name)
    word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// A command to paste in the file's folder: iconv writes the new file, sed changes the
// declaration's encoding, in single or double quotes, on the first line, where the declaration
// stands (a file without one is left as iconv wrote it), then the two files change places.
std::string shellConversion(std::string_view encoding, std::string_view file,
                            const RewriteNames& rewrite) {
  const std::string from = shellWord(file);
  const std::string to = shellWord(rewrite.written);
  return "convert it to UTF-8 and change its declaration to encoding=\"UTF-8\", keeping the "
         "original as " +
         rewrite.original + ", with this command in its folder: iconv -f " + shellWord(encoding) +
         " -t UTF-8 " + from + " > " + to +
         " && sed -i \"1s/encoding=[\\\"'][^\\\"']*[\\\"']/encoding=\\\"UTF-8\\\"/\" " + to +
         " && mv " + from + " " + shellWord(rewrite.original) + " && mv " + to + " " + from;
}

// Notepad is on every Windows and reads UTF-16 with its byte-order mark, and a legacy file in
// the system's code page, which is what such files are in there; iconv is seldom at hand.
std::string notepadConversion(std::string_view file, const RewriteNames& rewrite) {
  return "open it in Notepad, change its declaration to encoding=\"UTF-8\", save it with File > "
         "Save as, Encoding \"UTF-8\", as " +
         rewrite.written + ", then rename " + std::string(file) + " to " + rewrite.original +
         " and " + rewrite.written + " to " + std::string(file);
}

// Whoever opens the page may be on any system: words for a text editor on each, and the way
// back to the page.
std::string editorConversion(const RewriteNames& rewrite) {
  return "open it in a text editor such as Notepad or TextEdit, change its declaration to "
         "encoding=\"UTF-8\", save it with the encoding UTF-8 as a new file (such as " +
         rewrite.written + "), and choose that file here";
}

} // namespace

LikelyCause likelyCause(FaultKind kind) {
  switch (kind) {
  case FaultKind::EmptyFile:
    return LikelyCause::Empty;
  case FaultKind::WideFile:
  case FaultKind::UnsupportedEncoding:
    return LikelyCause::Encoding;
  case FaultKind::InvalidUtf8:
    return LikelyCause::LegacyEncoding;
  case FaultKind::EndsEarly:
  case FaultKind::UnfinishedMarkup:
  case FaultKind::PartialCharacter:
  case FaultKind::UnfinishedCdata:
    return LikelyCause::CutShort;
  case FaultKind::MismatchedEndTag:
  case FaultKind::NotWellFormed:
  case FaultKind::ForbiddenCharacterRef:
  case FaultKind::DuplicateAttribute:
  case FaultKind::DeclarationInDocument:
  case FaultKind::OtherExpatError:
    return LikelyCause::BrokenMarkup;
  default:
    // The prolog's faults, the wrong root and an undefined entity say what to do themselves.
    return LikelyCause::None;
  }
}

std::string conversionWords(SystemKind system, std::string_view encoding, std::string_view file) {
  const RewriteNames rewrite = rewriteNames(file);
  switch (system) {
  case SystemKind::Windows:
    return notepadConversion(file, rewrite);
  case SystemKind::Browser:
    return editorConversion(rewrite);
  case SystemKind::Posix:
    break;
  }
  return shellConversion(encoding, file, rewrite);
}

RewriteNames rewriteNames(std::string_view file) {
  // "terms.tbx" gives "terms.new.tbx" and "terms.old.tbx", which keep the extension that
  // opens the file; a name without ".tbx" gets ".new" and ".old".
  std::string_view stem = file;
  std::string_view extension;
  if (file.size() > 4 && file.substr(file.size() - 4) == ".tbx") {
    stem.remove_suffix(4);
    extension = ".tbx";
  }
  return {std::string(stem) + ".new" + std::string(extension),
          std::string(stem) + ".old" + std::string(extension)};
}

} // namespace tbx2glossary::detail

namespace tbx2glossary {

std::string_view permissionsWords(SystemKind system) {
  if (system == SystemKind::Windows)
    return "Properties in Explorer shows them: Read-only, and on the Security tab who may write";
  return "ls -l shows them";
}

} // namespace tbx2glossary
