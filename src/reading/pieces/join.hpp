#pragma once

// The join: the pieces taken in document order.

#include "reading/outcome/outcome.hpp"
#include "reading/pieces/piece.hpp"
#include "reading/read_settings.hpp"
#include "termbase/entry_facts.hpp"
#include "termbase/termbase.hpp"

namespace tbx2glossary::detail {

// Takes the pieces in document order from the root's: each piece's reading ahead where the
// reading before it came to its first byte as a split point and it vouches for itself, else the
// reading on in one pass from it. The entries go to sink, the facts to facts when given. start
// is the root's position.
ReadOutcome joinPieces(Pieces& ps, Position start, Martif& martif, const EntrySink& sink,
                       EntryFacts* facts);

} // namespace tbx2glossary::detail
