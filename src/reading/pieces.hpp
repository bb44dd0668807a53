#pragma once

#include "reading/failures.hpp"
#include "reading/read_settings.hpp"
#include "termbase/termbase.hpp"

#include <string>
#include <string_view>
#include <vector>

// Reads the document in data, whose root element's start tag is at offset root, in pieces on
// settings.threads threads. Pieces begin at <termEntry> start tags; each is taken only where
// the parser of the piece before it came to its first byte at the same place in the tree, and
// any doubt is settled by that parser reading on, so the tree and the outcome are those of
// one pass. Returns false, with martif untouched, when the document cannot be split: its
// first entry in <body> is not within the first piece, no entry tag stands a piece further
// on, or no thread could be started.
// declared: the entities that the document type declaration declares.
bool readInPieces(std::string_view data, size_t root, const std::vector<std::string>& declared,
                  Martif& martif, const ReadSettings& settings, ReadOutcome& outcome);
