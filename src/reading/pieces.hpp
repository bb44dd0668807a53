#pragma once

#include "reading/chunk_stream.hpp"
#include "reading/failures.hpp"
#include "reading/read_settings.hpp"
#include "termbase/termbase.hpp"

#include <string>
#include <vector>

// Reads the document from the root element's start tag on: doc holds its first bytes (from
// the root's '<'), the rest comes from stream. start is the position of the root's '<'.
// martif gets the root's attributes and the header; the entries go to sink as they are taken.
// With settings.threads of 2 or more, pieces are read side by side on that many threads; with
// 1, the pieces are read one after the other on the calling thread, which starts no thread.
// Pieces begin at <termEntry> start tags; each is taken only where the parser of the piece
// before it came to its first byte at the same place in the tree, and any doubt is settled by
// that parser reading on, so the entries and the outcome are those of one pass. A document
// smaller than two pieces, or read with anyRoot, is read in one pass.
// declared: the entities that the document type declaration declares.
ReadOutcome readFromRoot(ChunkStream& stream, std::string doc, Position start,
                         const std::vector<std::string>& declared, bool anyRoot, Martif& martif,
                         const EntrySink& sink, const ReadSettings& settings);
