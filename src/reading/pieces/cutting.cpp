#include "reading/pieces/cutting.hpp"

// The input into pieces: pulled straight into the last piece's buffer, cut at split points
// (the bytes after one are copied into the piece that begins there) and, where none comes for
// too long, where the bytes have come to.

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

namespace {

Bytes takeSpare(Pieces& ps) {
  if (ps.spare.empty())
    return {};
  Bytes b = std::move(ps.spare.back());
  ps.spare.pop_back();
  return b;
}

} // namespace

// Takes back the buffer of a piece whose bytes are no longer wanted, overwritten when the
// settings ask for it (a reading that looks at it again then reads garbage).
void giveSpare(Pieces& ps, Bytes& bytes) {
  if (ps.settings.probes.scribble && bytes.data)
    std::memset(bytes.data.get(), '<', bytes.capacity);
  bytes.size = 0;
  if (bytes.data && ps.spare.size() < 2 * ps.ahead + 4 &&
      bytes.capacity <= 2 * (ps.cutAt + ps.settings.chunks.chunk + ps.tagCap))
    ps.spare.push_back(std::move(bytes));
  bytes = Bytes();
}

Piece& newPiece(Pieces& ps, std::uint64_t start, bool beginsAtPoint) {
  auto piece = std::make_unique<Piece>();
  piece->index = pieceCount(ps);
  piece->start = start;
  piece->beginsAtPoint = beginsAtPoint;
  piece->bytes = takeSpare(ps);
  ps.all.push_back(std::move(piece));
  return *ps.all.back();
}

namespace {

// Adds to piece, which ends at a split point, the bytes of that point's tag found in bytes, the
// next ones of the document: up to its '>', or until it holds ps.tagCap of them.
void takeTag(Pieces& ps, Piece& piece, std::string_view bytes) {
  const size_t held = piece.bytes.size - piece.own;
  const std::string_view part = bytes.substr(0, ps.tagCap - std::min(held, ps.tagCap));
  const size_t close = part.find('>');
  append(piece.bytes, part.substr(0, close == std::string_view::npos ? part.size() : close + 1));
  if (close != std::string_view::npos || piece.bytes.size - piece.own >= ps.tagCap)
    piece.complete = true;
}

} // namespace

// The last piece has taken in fresh bytes, from offset from of its own: the pieces before it
// that wait for their tag's bytes get them, the split points among them begin new pieces, and a
// piece that has grown too long without one is cut. The mutex is held.
void takeIn(Pieces& ps, size_t from) {
  Piece& last = *ps.all.back();
  const std::string_view fresh = view(last.bytes, from);
  for (size_t k = ps.waiting; k + 1 < pieceCount(ps); ++k)
    if (!pieceAt(ps, k).complete)
      takeTag(ps, pieceAt(ps, k), fresh);
  ps.found.clear();
  // A document of another type has no split points.
  if (!ps.settings.probes.anyRoot)
    searchEntryTags(ps.search, fresh, ps.found);
  // Each point's piece takes the bytes from it to the next point; the last piece keeps those
  // before the first.
  const std::string_view bytes = view(last.bytes);
  std::vector<Piece*> ended;
  Piece* before = &last;
  for (size_t n = 0; n < ps.found.size(); ++n) {
    const std::uint64_t point = ps.found[n];
    // A tag that began before the last piece did (before a cut) is no split point of it.
    if (point <= last.start)
      continue;
    before->own = static_cast<size_t>(point - before->start);
    before->end = PieceEnd::AtPoint;
    ended.push_back(before);
    const size_t at = static_cast<size_t>(point - last.start);
    const size_t to =
        n + 1 < ps.found.size() ? static_cast<size_t>(ps.found[n + 1] - last.start) : bytes.size();
    Piece& piece = newPiece(ps, point, true);
    append(piece.bytes, bytes.substr(at, to - at));
    before = &piece;
  }
  for (Piece* piece : ended) {
    const size_t end = static_cast<size_t>(piece->start - last.start) + piece->own;
    const std::string_view after = bytes.substr(end);
    if (piece == &last) {
      // Its tag's bytes are in place already: it keeps those it needs.
      const size_t close = after.substr(0, ps.tagCap).find('>');
      const size_t keep =
          close == std::string_view::npos ? std::min(after.size(), ps.tagCap) : close + 1;
      last.complete = close != std::string_view::npos || keep == ps.tagCap;
      last.bytes.size = last.own + keep;
    } else {
      takeTag(ps, *piece, after);
    }
  }
  Piece& now = *ps.all.back();
  if (now.bytes.size >= ps.cutAt) {
    now.own = now.bytes.size;
    now.end = PieceEnd::Cut;
    now.complete = true;
    newPiece(ps, now.start + now.own, false);
  }
  while (ps.waiting < pieceCount(ps) && pieceAt(ps, ps.waiting).complete)
    ++ps.waiting;
}

namespace {

// The input has ended: the last piece runs to the document's end, and a tag cut short by it is
// all its piece will get.
void endDocument(Pieces& ps) {
  Piece& last = *ps.all.back();
  last.own = last.bytes.size;
  last.end = PieceEnd::Document;
  for (size_t k = ps.waiting; k < pieceCount(ps); ++k)
    pieceAt(ps, k).complete = true;
  ps.waiting = pieceCount(ps);
}

} // namespace

// Pulls the input's next bytes straight into the last piece, on the calling thread only (the
// last piece is not complete: no other thread looks at it).
void pump(Pieces& ps) {
  Piece& last = *ps.all.back();
  // A pull fills the room the buffer has, and makes more only when little is left.
  const size_t chunk = std::max<size_t>(ps.settings.chunks.chunk, 1);
  if (last.bytes.capacity - last.bytes.size < std::min<size_t>(chunk, 64 << 10))
    reserve(last.bytes, last.bytes.size + chunk);
  // Near a piece's size, pulls are small: the bytes after the split point that ends the piece
  // are copied into the next, and they are then few (an entry or two of a term base).
  constexpr size_t nearPull = 4 << 10;
  const size_t near = last.bytes.size < ps.settings.pieceSize
                          ? ps.settings.pieceSize - last.bytes.size + nearPull
                          : nearPull;
  const size_t room = std::min({chunk, near, last.bytes.capacity - last.bytes.size});
  const size_t n = pullInput(ps.input, last.bytes.data.get() + last.bytes.size, room);
  size_t readable = 0;
  {
    const std::lock_guard<std::mutex> lock(ps.mutex);
    if (n == 0) {
      endDocument(ps);
    } else {
      last.bytes.size += n;
      takeIn(ps, last.bytes.size - n);
    }
    readable = newlyReadable(ps);
  }
  // The threads wait for pieces to read: one hears of each piece now complete.
  wakeReaders(ps, readable);
}

size_t newlyReadable(Pieces& ps) {
  if (!ps.contextKnown)
    return 0;
  const size_t end = std::min(ps.waiting, ps.joinAt + ps.ahead + 1);
  size_t readable = 0;
  for (size_t k = std::max({ps.offered, ps.joinAt, ps.dropped}); k < end; ++k) {
    const Piece& piece = pieceAt(ps, k);
    if (!piece.claimed && !piece.cancelled.load() && worthReading(piece))
      ++readable;
  }
  ps.offered = std::max(ps.offered, end);
  return readable;
}

void wakeReaders(Pieces& ps, size_t readable) {
  if (readable >= ps.settings.threads) {
    ps.work.notify_all();
    return;
  }
  for (size_t k = 0; k < readable; ++k)
    ps.work.notify_one();
}

// Brings piece k to complete, pulling the input as needed.
Piece& awaitComplete(Pieces& ps, size_t k) {
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(ps.mutex);
      if (pieceAt(ps, k).complete)
        return pieceAt(ps, k);
    }
    pump(ps);
  }
}

// The join is past piece k: its reading ahead is not wanted, and its bytes go unless a thread
// still reads them (they go with the pieces behind the join, once it is done).
void passPiece(Pieces& ps, Piece& piece) {
  const std::lock_guard<std::mutex> lock(ps.mutex);
  piece.cancelled.store(true);
  if (!piece.claimed || piece.done)
    giveSpare(ps, piece.bytes);
}

} // namespace tbx2glossary::detail
