#pragma once

// A comment or processing instruction read over part after part, as the fast reader reads one
// in a stretch: checked for all that expat checks in it (characters XML allows, well-formed
// UTF-8, no "--" in a comment), with its line ends and the characters of its last line counted,
// so that a reading can go on after it as if a parser had read it. Neither tells the binding
// anything, so a reading that skims one reads what a parser would.

#include "text/line_ends.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Skim {
  bool comment = true; // else a processing instruction, its target read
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

// Begins a skim of token, the bytes of a comment or a processing instruction from its '<' that
// a parser has taken in so far; false when token is neither, or is a processing instruction
// whose target it does not hold whole. Reads token as the first part (skimPart).
bool startSkim(Skim& skim, std::string_view token, bool plainScan);

// Reads part, the bytes that follow those read before; with Done, at is where in part the
// token ends (just past its "-->" or "?>").
SkimEnd skimPart(Skim& skim, std::string_view part, std::size_t& at);
