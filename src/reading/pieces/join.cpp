#include "reading/pieces/pieces.hpp"

// The join: the pieces taken in document order, each from its reading ahead where it vouches
// for itself, else from the reading on in one pass; the threads that read pieces ahead.

#include "reading/pieces/piece.hpp"
#include "text/utf8.hpp"

#include <new>
#include <system_error>
#include <thread>

namespace {

// The next piece a thread may read ahead: complete, not claimed, within reach of the join,
// once the pieces' context is known. The mutex is held.
Piece* nextToRead(Pieces& ps) {
  if (!ps.contextKnown)
    return nullptr;
  const size_t end = std::min(pieceCount(ps), ps.joinAt + ps.ahead + 1);
  for (size_t k = std::max(ps.joinAt, ps.dropped); k < end; ++k) {
    Piece& piece = pieceAt(ps, k);
    if (piece.complete && !piece.claimed && !piece.cancelled.load() && worthReading(piece))
      return &piece;
  }
  return nullptr;
}

// A thread that reads pieces ahead until the reading is over. It waits only for a piece to
// read or for the end (ps.stop), both of which the calling thread signals.
void readPieces(Pieces& ps) {
  for (;;) {
    Piece* piece = nullptr;
    {
      std::unique_lock<std::mutex> lock(ps.mutex);
      ps.work.wait(lock, [&] { return ps.stop || (piece = nextToRead(ps)) != nullptr; });
      if (ps.stop)
        return;
      piece->claimed = true;
    }
    readAhead(ps, *piece, ps.lead, &ps.context);
    bool awaited = false;
    {
      const std::lock_guard<std::mutex> lock(ps.mutex);
      piece->done = true;
      awaited = ps.joinWaits == piece->index;
    }
    // The join hears only of the piece it waits for.
    if (awaited)
      ps.joined.notify_one();
  }
}

// The reading threads, stopped and joined however the reading ends.
struct Workers {
  Pieces& ps;
  std::vector<std::thread> threads;

  ~Workers() {
    {
      const std::lock_guard<std::mutex> lock(ps.mutex);
      ps.stop = true;
      for (const std::unique_ptr<Piece>& piece : ps.all)
        piece->cancelled.store(true);
    }
    ps.work.notify_all();
    for (std::thread& thread : threads)
      thread.join();
  }
};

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
      const bool atRoot = piece.start == 0 && !ps.contextKnown;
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

// Takes the pieces in document order from the root's: each piece's reading ahead where the
// reading before it came to its first byte as a split point and it vouches for itself, else
// the reading on in one pass from it. start is the root's position.
ReadOutcome joinPieces(Pieces& ps, Position start, Martif& martif, const EntrySink& sink,
                       EntryFacts* facts) {
  Position at = start;
  bool rootRead = false;
  for (size_t i = 0;;) {
    Piece& piece = awaitPiece(ps, i);
    const std::uint64_t leadCharacters =
        piece.start == 0 && !ps.contextKnown ? 0 : ps.leadCharacters;
    size_t next = i + 1;
    StretchReading onward;
    // The fast reader, reading alone, says where it is not sure: nothing reads on.
    const bool alone = piece.done && piece.reading.outcome.ended == Ended::notSure;
    StretchReading& r = vouches(piece) || alone ? piece.reading : onward;
    if (&r == &onward)
      readOn(ps, i, onward, next);
    if (i == 0) {
      rootRead = r.rootRead;
      martif.XMLName = std::move(r.martif.XMLName);
      martif.Type = std::move(r.martif.Type);
      martif.XMLLang = std::move(r.martif.XMLLang);
      martif.MartifText.XMLName = r.martif.MartifText.XMLName;
      martif.MartifText.MartifBody.XMLName = r.martif.MartifText.MartifBody.XMLName;
    }
    std::vector<TermEntry>& entries = r.martif.MartifText.MartifBody.TermEntries;
    if (sink.takeRows) {
      formRows(sink, r);
      sink.takeRows(sink.context, r.rows);
    } else if (!entries.empty()) {
      sink.take(sink.context, entries);
    }
    entries.clear();
    if (facts)
      addFacts(*facts, r.facts, at.line);
    // A piece joined is progress too, after the last bytes are pulled.
    if (ps.settings.progress)
      ps.settings.progress(ps.input.read);
    if (!r.outcome.ok()) {
      ReadOutcome outcome = std::move(r.outcome);
      outcome.rootRead = rootRead;
      if (outcome.ended != Ended::outOfMemory) {
        const Position failedAt = shiftedBy({outcome.line, outcome.column}, at, leadCharacters);
        outcome.line = failedAt.line;
        outcome.column = failedAt.column;
      }
      return outcome;
    }
    if (!r.reached) {
      ReadOutcome outcome; // at the root's end tag
      outcome.rootRead = rootRead;
      return outcome;
    }
    at = shiftedBy(r.where, at, leadCharacters);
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
    // The window has moved on: the pieces it now takes in are for the threads to read.
    wakeReaders(ps, readable);
    i = next;
    dropBehind(ps);
  }
}

ReadOutcome readInPieces(Input& input, std::string_view doc, Position start,
                         const std::vector<std::string>& declared, bool anyRoot, Martif& martif,
                         const EntrySink& sink, const ReadSettings& settings) {
  Pieces ps(input, settings);
  ps.declared = &declared;
  ps.sink = &sink;
  // A document of another type has no split points.
  ps.searching = !anyRoot;
  ps.anyRoot = anyRoot;
  ps.search = startEntryTagSearch(0, settings.pieceSize, 0);
  // The first split point is the first "<termEntry" look-alike: the reading learns there the
  // elements open at every split point.
  ps.search.from = 0;
  ps.cutAt = 2 * std::max<size_t>(settings.pieceSize, 1);
  ps.tagCap = std::max<size_t>(settings.chunks.carry, 64);
  // A window of two pieces a thread, so that a thread held up (preempted, or on a slow piece)
  // does not leave the others without work, within about 32 MiB of pieces in flight.
  const size_t threads = std::max(settings.threads, 1u);
  const size_t inFlight = (size_t{32} << 20) / std::max<size_t>(settings.pieceSize, 1);
  ps.ahead = std::max(threads, std::min(2 * threads, inFlight));
  Piece& root = newPiece(ps, 0, true);
  append(root.bytes, doc);
  {
    const std::lock_guard<std::mutex> lock(ps.mutex);
    takeIn(ps, 0);
  }
  Workers workers{ps, {}};
  if (settings.threads > 1) {
    try {
      for (unsigned t = 0; t < settings.threads; ++t)
        workers.threads.emplace_back(readPieces, std::ref(ps));
    } catch (const std::system_error&) {
      // Fewer threads than asked for: those that started help, and the join reads the rest.
    }
  }
  return joinPieces(ps, start, martif, sink, settings.facts);
}

} // namespace

ReadOutcome readFromRoot(Input& input, std::string_view doc, Position start,
                         const std::vector<std::string>& declared, bool anyRoot, Martif& martif,
                         const EntrySink& sink, const ReadSettings& settings) {
  try {
    return readInPieces(input, doc, start, declared, anyRoot, martif, sink, settings);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}
