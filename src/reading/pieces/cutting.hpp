#pragma once

// The input cut into pieces as it is pulled: new pieces at split points and cuts, their
// buffers, and the pieces that become readable ahead.

#include "reading/pieces/piece.hpp"

#include <cstddef>
#include <cstdint>

namespace tbx2glossary::detail {

// A new piece at the end, from offset start, with room for all a piece may hold.
Piece& newPiece(Pieces& ps, std::uint64_t start, bool beginsAtPoint);

// The last piece has taken in fresh bytes, from offset from of its own (the mutex is held).
void takeIn(Pieces& ps, size_t from);

// Pulls the input's next bytes into the last piece; on the calling thread only.
void pump(Pieces& ps);

// Brings piece k to complete, pulling the input as needed; on the calling thread only.
Piece& awaitComplete(Pieces& ps, size_t k);

// Counts the pieces that have become readable ahead since the last count (complete, within the
// join's window, once the context is known), each once; the mutex is held. wakeReaders then
// wakes one thread for each, with the mutex released.
size_t newlyReadable(Pieces& ps);
void wakeReaders(Pieces& ps, size_t readable);

// Takes back the buffer of a piece whose bytes are no longer wanted (the mutex is held).
void giveSpare(Pieces& ps, Bytes& bytes);

// The reading is past piece: its reading ahead is not wanted, and its bytes go unless a thread
// still reads them.
void passPiece(Pieces& ps, Piece& piece);

} // namespace tbx2glossary::detail
