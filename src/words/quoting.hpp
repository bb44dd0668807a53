#pragma once

// How a message quotes what it found in a document.

#include <string>
#include <string_view>

namespace tbx2glossary::detail {

// name as a message may quote it: whole when short, else its first characters and "...".
std::string shownName(std::string_view name);

// value as a message may quote it: on one line, in printable ASCII and not too long.
std::string printable(std::string_view value);

// value in double quotes, as printable shows it: "\"1.1\"".
std::string quoted(std::string_view value);

} // namespace tbx2glossary::detail
