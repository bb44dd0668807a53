/*
 * Builds the notice that command-line arguments change nothing, with the file names taken from
 * names.
 */
#include "words/notices.hpp"

namespace tbx2glossary {

std::string argumentsNotice(const FileNames& names) {
  return "command-line arguments are not read: the program converts " + std::string(names.input) +
         " in the working directory to " + std::string(names.output) + ", as it does without them";
}

} // namespace tbx2glossary
