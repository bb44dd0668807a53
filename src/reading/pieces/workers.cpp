#include "reading/pieces/workers.hpp"

// A thread reads the complete pieces in the join's window that no other has claimed, one at a
// time, until the reading is over; it waits only for such a piece or for the end.

#include "reading/pieces/piece_reading.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>

namespace tbx2glossary::detail {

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

} // namespace

Workers::~Workers() {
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

void startWorkers(Workers& workers, unsigned count) {
  try {
    for (unsigned t = 0; t < count; ++t)
      workers.threads.emplace_back(readPieces, std::ref(workers.ps));
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started help, and the join reads the rest.
  }
}

} // namespace tbx2glossary::detail
