#pragma once

// A made-up term base, for the converting worker to warm up on before a file comes.

#include <cstdint>
#include <string>

namespace tbx2glossary::web {

// A term base of at least size bytes, of entries as a vendor's export writes them (CR LF, a
// definition, terms with their part of speech, targets outside ASCII): the shapes the reading
// meets most.
std::string sampleTermBase(std::uint64_t size);

} // namespace tbx2glossary::web
