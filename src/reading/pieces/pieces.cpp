#include "reading/pieces/pieces.hpp"

// The reading in pieces set up: the pieces' sizes and window, the root's piece, the threads
// that read ahead; then the join.

#include "reading/pieces/cutting.hpp"
#include "reading/pieces/join.hpp"
#include "reading/pieces/workers.hpp"

#include <algorithm>
#include <mutex>
#include <new>

namespace tbx2glossary::detail {

ReadOutcome readFromRoot(Input& input, std::string_view doc, Position start,
                         const std::vector<std::string>& declared, Martif& martif,
                         const EntrySink& sink, const ReadSettings& settings) {
  try {
    Pieces ps(input, settings);
    ps.declared = &declared;
    ps.sink = &sink;
    // The first split point is the first "<termEntry" look-alike: the reading learns there the
    // elements open at every split point.
    ps.search = startEntryTagSearch(0, settings.pieceSize, 0);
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
    Workers workers(ps);
    if (settings.threads > 1)
      startWorkers(workers, settings.threads);
    return joinPieces(ps, start, martif, sink, settings.facts);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}

} // namespace tbx2glossary::detail
