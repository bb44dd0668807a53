#pragma once

// What was wrong in a term base, in the words a failure's message gives it.

#include "reading/outcome/outcome.hpp"

#include <string>

namespace tbx2glossary::detail {

// fault in words: "mismatched end tag </a>: expected </b>".
std::string faultWords(const Fault& fault);

// How a reading ended, in words: its fault's when it failed; "out of memory", "cancelled" or
// "not sure" when it ended so; empty when it is complete.
std::string outcomeWords(const ReadOutcome& read);

} // namespace tbx2glossary::detail
