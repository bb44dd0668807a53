#pragma once

#include "reading/failures.hpp"
#include "reading/read_settings.hpp"
#include "termbase/termbase.hpp"

#include <cstddef>
#include <string_view>

// The settings for a document of size bytes on a machine with processors to run on: a thread
// each, in pieces (on one processor too, so that the input behind the reading goes back to the
// system as it goes), but in one pass for a document too small to be worth splitting.
ReadSettings settingsFor(size_t size, unsigned processors);

// Reads the term base document in data into martif, which must be empty. On failure martif
// keeps every term entry completed before the point of failure, and nothing after it. The
// result does not depend on settings.threads or settings.pieceSize.
ReadOutcome readMartif(std::string_view data, Martif& martif, const ReadSettings& settings = {});

// readMartif, but takes a root element of any name in place of <martif>: the XML conformance
// test runs documents of other types through the same reading.
ReadOutcome readAnyRoot(std::string_view data, Martif& martif, const ReadSettings& settings = {});
