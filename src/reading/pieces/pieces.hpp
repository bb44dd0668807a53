#pragma once

#include "reading/input/input.hpp"
#include "reading/outcome/outcome.hpp"
#include "reading/read_settings.hpp"
#include "termbase/termbase.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

// Reads the document from the root element's start tag on: doc holds the bytes already pulled
// from the root's '<' on, the rest comes from input. start is the position of the root's '<'.
// martif gets the root's name and attributes; the entries go to sink as they are taken.
// The document is cut into pieces at "<termEntry" look-alikes about every settings.pieceSize
// bytes; with settings.threads of 2 or more, pieces are read ahead side by side on that many
// threads, else one after the other on the calling thread, which then waits for no other. A
// piece's reading is taken only where the reading before it came to its first byte as a split
// point and it came to its own end as one; anything else is read on in one pass from the last
// split point taken, so the entries and the outcome are those of one pass.
// declared: the entities that the document type declaration declares. Where the
// settings' probes take a root of any name, the document is read without split points.
ReadOutcome readFromRoot(Input& input, std::string_view doc, Position start,
                         const std::vector<std::string>& declared, Martif& martif,
                         const EntrySink& sink, const ReadSettings& settings);

} // namespace tbx2glossary::detail
