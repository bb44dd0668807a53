#pragma once

#include "reading/input/byte_source.hpp"
#include "reading/outcome/outcome.hpp"
#include "reading/read_settings.hpp"
#include "termbase/termbase.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tbx2glossary::detail {

// The settings for a document of size bytes (0 when the size is not known) on a machine with
// processors to run on: a thread each, in pieces (on one processor too, read one after the
// other, so that what is held stays a few pieces), but in one pass for a document too small to
// be worth splitting.
ReadSettings settingsFor(std::uint64_t size, unsigned processors);

// Reads the term base that source gives, chunk by chunk: martif gets the root's name and
// attributes, sink the term entries as they are taken, in
// document order. On failure, the entries completed before the point of failure have gone to
// sink, and nothing after it. The result does not depend on settings.threads,
// settings.pieceSize or settings.chunks. When a pull of source fails, sourceError gets its
// error code: the outcome then tells what the bytes before came to, and is no fault of the
// document.
ReadOutcome readTermBase(ByteSource source, Martif& martif, const EntrySink& sink,
                         const ReadSettings& settings, int& sourceError);

// Reads the term base document in data into martif, which must be empty, through the same
// reading: a convenience for tests and benchmarks.
ReadOutcome readMartif(std::string_view data, Martif& martif, const ReadSettings& settings = {});

// Reads the term base document in data into martif, which must be empty, in one pass with one
// reader over the whole of it: what every other way of reading must give.
ReadOutcome readOnePass(std::string_view data, Martif& martif, const ReadSettings& settings = {});

} // namespace tbx2glossary::detail
