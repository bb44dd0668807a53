#pragma once

// The names the messages give the term base and the glossary, and the words of the front end
// for having terms in <tig> read and for its other choices of what the rows hold.

#include "words/advice.hpp"

#include <string_view>

namespace tbx2glossary {

struct FileNames {
  std::string_view input = "MicrosoftTermCollection.tbx";
  std::string_view output = "out.txt";
  std::string_view tigAdvice = readmeTigAdvice;
  // Whether the front end advises rewrites that keep the original term base under a name of
  // its own (the program and its README do; the page rewrites nothing).
  bool advisesRewrites = true;
  std::string_view termAdvice = programTermAdvice;
  std::string_view definitionAdvice = programDefinitionAdvice;
  std::string_view noteAdvice = programNoteAdvice;
};

} // namespace tbx2glossary
