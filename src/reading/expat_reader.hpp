#pragma once

#include "reading/events.hpp"
#include "reading/failures.hpp"

#include <cstddef>
#include <functional>
#include <string_view>

// Runs one expat parser, telling the events, over a stretch of the document: first lead (start
// tags that put it where the stretch begins; not part of the document), then text, which begins
// where rest does. The outcome's line and column count from the parser's start, lead included.
// parsed, when given, hears after each slice how many bytes of text the parser is past, and
// says whether to read on: when it says no, the stretch ends there as if stopped.
ReadOutcome readWithExpat(Events& events, std::string_view lead, std::string_view text,
                          std::string_view rest, bool final,
                          const std::function<bool(size_t)>& parsed = {});
