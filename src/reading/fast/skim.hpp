#pragma once

// A comment or processing instruction read over part after part, as the fast reader reads one
// in a stretch: checked for all that expat checks in it (characters XML allows, well-formed
// UTF-8, no "--" in a comment), with its line ends and the characters of its last line counted,
// so that a reading can go on after it as if a parser had read it. Neither tells the binding
// anything, so a reading that skims one reads what a parser would.
//
// A start tag is only looked through for its end (the first '>' outside a quoted value), its
// line ends counted the same way: the fast reader reads it once it is whole. A '<' in it is a
// fault, a parser's to word.

#include "reading/outcome/outcome.hpp"
#include "text/line_ends.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tbx2glossary::detail {

enum class SkimKind : unsigned char { Comment, Instruction, StartTag };

struct Skim {
  SkimKind kind = SkimKind::Comment;
  // In a start tag: the quote of the value the bytes read over end in, or 0.
  char quote = 0;
  bool plainScan = false;
  // The last bytes of the part before, which may begin "-->", "?>", CR LF or a character.
  std::string carry;
  // Of the bytes read over, from the token's '<' on: the line ends, and the characters after
  // the last of them.
  std::uint64_t lineEnds = 0;
  std::uint64_t lastLineCharacters = 0;
};

enum class SkimEnd : unsigned char {
  More,    // the token goes on past the part
  Done,    // the token ends in the part
  NotSure, // something the token may not hold, or the fast reader does not know: a parser's
           // task
};

// Begins a skim of token, the bytes of a comment, a processing instruction or a start tag from
// its '<' that a parser has taken in so far; false when token is none of them, is a processing
// instruction whose target it does not hold whole, or ends in it. Reads token as the first part
// (skimPart).
bool startSkim(Skim& skim, std::string_view token, bool plainScan);

// Where a reading stands after bytes read over from at, as a parser counts: lines ended by LF,
// CR LF or a lone CR (bytes must not end between the two), columns in characters.
Position positionAfter(Position at, std::string_view bytes, bool plainScan);

// Reads part, the bytes that follow those read before; with Done, at is where in part the
// token ends (just past its "-->", "?>" or '>').
SkimEnd skimPart(Skim& skim, std::string_view part, std::size_t& at);

} // namespace tbx2glossary::detail
