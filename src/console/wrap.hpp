#pragma once

#include <string>
#include <string_view>

namespace tbx2glossary::console {

// line, one message without its line end, as it is written to a console or terminal columns
// wide: broken into lines between words, each at least one column short of the width (a
// character in the last column moves some consoles' cursor to the next line at once), a word
// longer than that cut where the line ends. Each line ends with LF. columns 0 (a file or a
// pipe, or a width that cannot be told) leaves line whole.
std::string wrapToWidth(std::string_view line, unsigned columns);

} // namespace tbx2glossary::console
