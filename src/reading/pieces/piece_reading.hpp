#pragma once

// A piece read ahead, and the reading on in one pass from a piece.

#include "reading/events/open_elements.hpp"
#include "reading/pieces/piece.hpp"
#include "reading/read_settings.hpp"

#include <cstddef>
#include <string_view>

namespace tbx2glossary::detail {

// Reads piece ahead from its first byte, as one pass would if the reading before it came there
// at a split point: lead puts the reader there; context is what it must find open at the
// piece's end (null: any element, learnt there).
void readAhead(Pieces& ps, Piece& piece, std::string_view lead, const OpenElements* context);

// Whether the reading ahead of piece can be taken as one pass's.
bool vouches(const Piece& piece);

// Forms the rows of the entries r holds, where the sink wants rows.
void formRows(const EntrySink& sink, ReadingResult& r);

// Reads on in one pass from piece i, whose first byte the reading came to as a split point (or
// the root's); next gets the piece that begins at the split point it stopped at.
void readOn(Pieces& ps, size_t i, ReadingResult& into, size_t& next);

} // namespace tbx2glossary::detail
