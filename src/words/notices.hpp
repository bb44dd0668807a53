#pragma once

// What the console program says beside its failures and warnings.

#include "words/file_names.hpp"

#include <string>
#include <string_view>

namespace tbx2glossary {

// What standard output shows when the run starts, and once the glossary is written.
inline constexpr std::string_view startNotice = "Converting...";
inline constexpr std::string_view doneNotice = "Converted...";

// Told when the program is given arguments, which change nothing.
std::string argumentsNotice(const FileNames& names);

// Asked at the end of a run in a console window of the program's own, which would close with
// it: the messages stay until the person has read them.
inline constexpr std::string_view closeWindowPrompt = "Press Enter to close this window.\n";

} // namespace tbx2glossary
