#pragma once

// What to write in place of a reference to an entity that is not read, by the character that
// term bases copied from web pages most often name by an HTML entity.

#include <string>
#include <string_view>

namespace tbx2glossary::detail {

// The character reference and the character's name when name is a common HTML entity
// ("write &#160; (no-break space) or the character itself"), else any character reference.
std::string insteadOf(std::string_view name);

} // namespace tbx2glossary::detail
