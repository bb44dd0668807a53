#pragma once

// What expat found wrong, as a fault: for the readers' own files, which alone see expat.

#include "reading/outcome/fault.hpp"

#include <expat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

// The fault at offset at of doc, where expat stopped with code and innermost is the element
// open there; declared names the entities that the document type declaration declares. For a
// mismatched end tag, at is where expat points: the name after "</".
Fault expatFault(XML_Error code, std::string_view doc, size_t at, std::string_view innermost,
                 const std::vector<std::string>& declared);

} // namespace tbx2glossary::detail
