#include "reading/pieces/join.hpp"

// The join: the pieces taken in document order, each from its reading ahead where it vouches
// for itself, else from the reading on in one pass.

#include "reading/pieces/cutting.hpp"
#include "reading/pieces/piece_reading.hpp"
#include "text/utf8.hpp"

#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace tbx2glossary::detail {

namespace {

// Brings piece i, where the join stands, to complete, and to read ahead if it is worth it.
// First the input is pulled until the pieces up to ps.ahead after it are complete, for the
// threads to read; then the piece is read here if no thread has claimed it, else this thread
// waits for the one reading it, whose reading always ends (it waits for no other thread).
Piece& awaitPiece(Pieces& ps, size_t i) {
  for (;;) {
    std::unique_lock<std::mutex> lock(ps.mutex);
    Piece& piece = pieceAt(ps, i);
    if (!ps.input.ended && (!piece.complete || ps.waiting <= i + ps.ahead)) {
      lock.unlock();
      pump(ps);
      continue;
    }
    if (!worthReading(piece) || piece.done)
      return piece;
    if (!piece.claimed) {
      piece.claimed = true;
      const bool atRoot = readsFromRoot(ps, piece);
      lock.unlock();
      readAhead(ps, piece, atRoot ? std::string_view() : std::string_view(ps.lead),
                atRoot ? nullptr : &ps.context);
      lock.lock();
      piece.done = true;
      return piece;
    }
    ps.joinWaits = i;
    ps.joined.wait(lock, [&] { return piece.done; });
    ps.joinWaits = SIZE_MAX;
    return piece;
  }
}

// Drops the pieces before the join's, but those a thread still reads.
void dropBehind(Pieces& ps) {
  const std::lock_guard<std::mutex> lock(ps.mutex);
  while (ps.dropped < ps.joinAt) {
    Piece& piece = *ps.all.front();
    if (piece.claimed && !piece.done)
      break;
    giveSpare(ps, piece.bytes);
    ps.all.pop_front();
    ++ps.dropped;
  }
}

// The root's own record, from the reading of the first piece: its attributes and the names of
// <text> and <body>.
void takeRoot(Martif& martif, Martif& read) {
  martif.XMLName = read.XMLName;
  martif.Type = std::move(read.Type);
  martif.XMLLang = std::move(read.XMLLang);
  martif.MartifText.XMLName = read.MartifText.XMLName;
  martif.MartifText.MartifBody.XMLName = read.MartifText.MartifBody.XMLName;
}

// Hands the entries of r to the sink, as rows where it wants rows.
void handOver(const EntrySink& sink, ReadingResult& r) {
  std::vector<TermEntry>& entries = r.martif.MartifText.MartifBody.TermEntries;
  if (sink.takeRows) {
    formRows(sink, r);
    sink.takeRows(sink.context, r.rows);
  } else if (!entries.empty()) {
    sink.take(sink.context, entries);
  }
  entries.clear();
}

// How the reading ended at a fault of r, positioned from the document's start: r's reading
// began at at, after leadCharacters of lead.
ReadOutcome failedAt(ReadingResult& r, Position at, std::uint64_t leadCharacters, bool rootRead) {
  ReadOutcome outcome = std::move(r.outcome);
  outcome.rootRead = rootRead;
  if (outcome.ended != Ended::outOfMemory) {
    const Position where = shiftedBy({outcome.line, outcome.column}, at, leadCharacters);
    outcome.line = where.line;
    outcome.column = where.column;
  }
  return outcome;
}

// The join moves on from piece i to next, the piece at the split point r stopped at: the
// pieces between are not wanted, the context is learnt at the first split point, and the pieces
// the window now takes in are for the threads to read.
void moveOn(Pieces& ps, ReadingResult& r, size_t i, size_t next) {
  size_t readable = 0;
  {
    const std::lock_guard<std::mutex> lock(ps.mutex);
    if (!ps.contextKnown) {
      ps.context = std::move(r.open);
      ps.lead = startTagsOf(ps.context);
      ps.leadCharacters = characters(ps.lead);
      ps.contextKnown = true;
    }
    for (size_t k = i + 1; k < next; ++k)
      pieceAt(ps, k).cancelled.store(true);
    ps.joinAt = next;
    readable = newlyReadable(ps);
  }
  wakeReaders(ps, readable);
  dropBehind(ps);
}

} // namespace

ReadOutcome joinPieces(Pieces& ps, Position start, Martif& martif, const EntrySink& sink,
                       EntryFacts* facts) {
  Position at = start;
  bool rootRead = false;
  for (size_t i = 0;;) {
    Piece& piece = awaitPiece(ps, i);
    const std::uint64_t leadCharacters = readsFromRoot(ps, piece) ? 0 : ps.leadCharacters;
    size_t next = i + 1;
    ReadingResult onward;
    // The fast reader, reading alone, says where it is not sure: nothing reads on.
    const bool alone = piece.done && piece.reading.outcome.ended == Ended::notSure;
    ReadingResult& r = vouches(piece) || alone ? piece.reading : onward;
    if (&r == &onward)
      readOn(ps, i, onward, next);
    if (i == 0) {
      rootRead = r.rootRead;
      takeRoot(martif, r.martif);
    }
    handOver(sink, r);
    if (facts)
      addFacts(*facts, r.facts, at.line);
    // A piece joined is progress too, after the last bytes are pulled.
    if (ps.settings.progress)
      ps.settings.progress(ps.input.read);
    if (!r.outcome.ok())
      return failedAt(r, at, leadCharacters, rootRead);
    if (!r.reached) {
      ReadOutcome outcome; // at the root's end tag
      outcome.rootRead = rootRead;
      return outcome;
    }
    at = shiftedBy(r.where, at, leadCharacters);
    moveOn(ps, r, i, next);
    i = next;
  }
}

} // namespace tbx2glossary::detail
