#include "reading/pieces.hpp"

#include "reading/events.hpp"
#include "reading/stretch.hpp"
#include "text/utf8.hpp"
#include "text/xml_chars.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

bool endsName(char c) { return isXmlSpace(c) || c == '>' || c == '/'; }

// The offset of the next "<termEntry" or "<prefix:termEntry" start tag at or after from, and
// after last; npos when there is none. Only its look is checked: the parsers judge the rest.
size_t nextEntryTag(std::string_view doc, size_t from, size_t last) {
  constexpr std::string_view name = "termEntry";
  constexpr size_t longestPrefix = 256;
  for (size_t t = doc.find(name, from); t != std::string_view::npos;
       t = doc.find(name, t + name.size())) {
    if (t == 0 || t + name.size() >= doc.size() || !endsName(doc[t + name.size()]))
      continue;
    size_t open = t - 1;
    if (doc[open] == ':') {
      while (open > 0 && t - open < longestPrefix && doc[open] != '<' && !endsName(doc[open]))
        --open;
    }
    if (doc[open] == '<' && open > last)
      return open;
  }
  return std::string_view::npos;
}

// Where pieces may begin: first (an entry the reading has found in <body>), then the first
// entry tag after each further pieceSize bytes.
std::vector<size_t> splitPoints(std::string_view doc, size_t first, size_t pieceSize) {
  std::vector<size_t> points{first};
  for (;;) {
    const size_t last = points.back();
    const size_t from = last + std::max<size_t>(pieceSize, 1);
    if (from >= doc.size())
      return points;
    const size_t next = nextEntryTag(doc, from, last);
    if (next == std::string_view::npos)
      return points;
    points.push_back(next);
  }
}

// One piece: a parser that begins at a split point, with the elements open there given to it
// first, and reads on to the next split point it can vouch for (or to a failure, or to the
// root's end tag).
struct Piece {
  Martif martif;
  SplitWatch watch;
  ReadOutcome outcome;
  bool headerRead = false;
  EntryFacts facts; // lines counted from the piece's first
  // No parser vouches for the piece's beginning: what it reads is not wanted.
  std::atomic<bool> cancelled{false};
  // Guarded by the pieces' mutex.
  bool started = false;
  bool done = false;
  // On the chain that the join takes: the first piece, and each piece a wanted one vouched for.
  bool wanted = false;
  size_t parsedTo = 0; // the offset in the document its parser is past
};

struct Pieces {
  std::string_view doc;
  const std::vector<size_t>* points = nullptr;
  const OpenElements* context = nullptr; // the elements open at every split point
  std::string lead;                      // their start tags
  // The entities that the document type declaration declares.
  const std::vector<std::string>* declared = nullptr;
  std::vector<std::unique_ptr<Piece>> all;
  // Pieces a thread may begin beyond the furthest point the wanted pieces have come to: the
  // pieces read ahead, whose trees may go unused, stay few.
  size_t ahead = 1;
  EntryFacts* facts = nullptr; // of the pieces joined
  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by mutex.
  size_t next = 0;     // the piece the next free thread takes
  size_t frontier = 0; // the furthest point the wanted pieces have reached or gone past
  bool stop = false;
  std::uint64_t changes = 0; // counts the changes told to the waiting threads
};

// Tells the waiting threads that something changed; the pieces' mutex is held.
void notify(Pieces& pieces) {
  ++pieces.changes;
  pieces.changed.notify_all();
}

// The wanted piece i has come to point k (reached or gone past): the pieces that begin after
// piece i and up to point k exclusive begin where no parser vouches for them, and from, to
// and including k when it was gone past. The pieces' mutex is held.
void advance(Pieces& pieces, size_t i, size_t k, bool pastK) {
  for (size_t j = i + 1; j < k + (pastK ? 1 : 0) && j < pieces.all.size(); ++j)
    pieces.all[j]->cancelled.store(true);
  pieces.frontier = std::max(pieces.frontier, k);
  notify(pieces);
}

// Piece i's parser went past point k without stopping there. A wanted piece reads on; any
// other waits until it is wanted or cancelled, so that a piece no parser may vouch for never
// reads far. False when the parser is to stop.
bool wentPast(Pieces& pieces, size_t i, size_t k) {
  std::unique_lock<std::mutex> lock(pieces.mutex);
  Piece& piece = *pieces.all[i];
  pieces.changed.wait(lock, [&] { return piece.wanted || piece.cancelled.load() || pieces.stop; });
  if (!piece.wanted || pieces.stop)
    return false;
  advance(pieces, i, k, true);
  return true;
}

// After each slice: where piece i's parser is, and whether it is to read on.
bool readTo(Pieces& pieces, size_t i, size_t offset) {
  Piece& piece = *pieces.all[i];
  if (!passPoints(piece.watch, static_cast<std::int64_t>(offset)))
    return false;
  const std::lock_guard<std::mutex> lock(pieces.mutex);
  piece.parsedTo = offset;
  if (piece.wanted)
    notify(pieces); // the join may give back the input behind it
  return !piece.cancelled.load(std::memory_order_relaxed);
}

void readPiece(Pieces& pieces, size_t i, const ReadSettings& settings) {
  Piece& piece = *pieces.all[i];
  const size_t begin = (*pieces.points)[i];
  piece.watch.points = pieces.points;
  piece.watch.next = i + 1;
  piece.watch.base =
      static_cast<std::int64_t>(begin) - static_cast<std::int64_t>(pieces.lead.size());
  piece.watch.context = pieces.context;
  piece.watch.cancelled = &piece.cancelled;
  piece.watch.passed = [&pieces, i](size_t k) { return wentPast(pieces, i, k); };
  Events e;
  e.binding.martif = &piece.martif;
  e.watch = &piece.watch;
  e.declared = pieces.declared;
  e.lines.doc = pieces.doc;
  const std::string_view text = pieces.doc.substr(begin);
  const std::vector<TermEntry>& entries = piece.martif.MartifText.MartifBody.TermEntries;
  try {
    piece.outcome = readStretch(e, pieces.lead, text, text, true, settings, [&](size_t n) {
      if (settings.allocated && !entries.empty() && !entries.back().LangSets.empty())
        settings.allocated(entries.back().LangSets.data());
      // The open entry's line ends are counted before its input may be given back.
      countEntryLines(e.lines, begin + n);
      return readTo(pieces, i, begin + n);
    });
  } catch (const std::bad_alloc&) {
    // No exception may leave the piece's thread.
    piece.outcome = outOfMemory();
  }
  piece.headerRead = e.binding.headerRead;
  piece.facts = e.binding.facts;
}

// A thread's work: the pieces in document order, each not cancelled, while it stays within
// reach of the wanted pieces.
void readPieces(Pieces& pieces, const ReadSettings& settings) {
  for (;;) {
    size_t i = 0;
    {
      std::unique_lock<std::mutex> lock(pieces.mutex);
      pieces.changed.wait(lock, [&] {
        return pieces.stop || pieces.next >= pieces.all.size() ||
               pieces.next <= pieces.frontier + pieces.ahead ||
               pieces.all[pieces.next]->cancelled.load();
      });
      if (pieces.stop || pieces.next >= pieces.all.size())
        return;
      i = pieces.next++;
      Piece& piece = *pieces.all[i];
      if (piece.cancelled.load()) {
        piece.done = true;
        notify(pieces);
        continue;
      }
      piece.started = true;
    }
    Piece& piece = *pieces.all[i];
    readPiece(pieces, i, settings);
    // Unwanted already: its tree goes now, on this thread.
    if (piece.cancelled.load())
      piece.martif = Martif();
    const std::lock_guard<std::mutex> lock(pieces.mutex);
    piece.done = true;
    notify(pieces);
  }
}

// The reading threads, stopped and joined when it goes out of scope, whatever the join of
// the pieces came to.
struct Workers {
  Pieces& pieces;
  std::vector<std::thread> threads;

  ~Workers() {
    {
      const std::lock_guard<std::mutex> lock(pieces.mutex);
      pieces.stop = true;
      for (const std::unique_ptr<Piece>& piece : pieces.all)
        piece->cancelled.store(true);
      notify(pieces);
    }
    for (std::thread& thread : threads)
      thread.join();
  }
};

void appendEntries(Martif& to, Martif& from) {
  std::vector<TermEntry>& dst = to.MartifText.MartifBody.TermEntries;
  std::vector<TermEntry>& src = from.MartifText.MartifBody.TermEntries;
  if (dst.empty())
    dst = std::move(src);
  else
    dst.insert(dst.end(), std::make_move_iterator(src.begin()), std::make_move_iterator(src.end()));
  src = {};
}

// The head: from the root's start tag to the first entry in <body>, whose open elements every
// later piece begins in. Reads no further than limit bytes.
struct Head {
  Martif martif;
  FirstEntry first;
};

bool readHead(std::string_view doc, size_t limit, Head& head, const ReadSettings& settings) {
  Events e;
  e.binding.martif = &head.martif;
  e.first = &head.first;
  readStretch(e, "", doc.substr(0, limit), doc, false, settings);
  return head.first.found;
}

// The offset before which no parser still reading may look: where the wanted piece i has
// come to, or the beginning of any other piece still being read, whichever is first. The
// pieces' mutex is held.
size_t unusedBefore(const Pieces& pieces, size_t i) {
  const Piece& wanted = *pieces.all[i];
  size_t unused = (*pieces.points)[i];
  if (wanted.started && !wanted.done)
    unused = std::max(unused, wanted.parsedTo);
  for (size_t k = 0; k < pieces.all.size(); ++k)
    if (k != i && pieces.all[k]->started && !pieces.all[k]->done)
      unused = std::min(unused, (*pieces.points)[k]);
  return unused;
}

// Moves out the trees of the pieces finished and found unwanted since, for the caller to drop
// outside the lock. The pieces' mutex is held.
void takeUnwanted(Pieces& pieces, std::vector<Martif>& unwanted) {
  for (const std::unique_ptr<Piece>& piece : pieces.all)
    if (piece->done && piece->cancelled.load() &&
        !piece->martif.MartifText.MartifBody.TermEntries.empty())
      unwanted.push_back(std::move(piece->martif));
}

// Takes the pieces in document order, from the first, each from where the one before it
// vouched for it, into martif; start is the position of the first piece's first byte. Gives
// back the input behind the reading through unused as it goes.
ReadOutcome joinPieces(Pieces& pieces, Position start, Martif& martif,
                       const std::function<void(size_t)>& unused) {
  const std::uint64_t leadCharacters = characters(pieces.lead);
  Position at = start;
  std::uint64_t seen = 0;
  std::vector<Martif> unwanted;
  for (size_t i = 0;;) {
    Piece& piece = *pieces.all[i];
    size_t before = 0;
    bool done = false;
    {
      std::unique_lock<std::mutex> lock(pieces.mutex);
      pieces.changed.wait(lock, [&] { return piece.done || pieces.changes != seen; });
      seen = pieces.changes;
      takeUnwanted(pieces, unwanted);
      before = unusedBefore(pieces, i);
      done = piece.done;
    }
    unwanted.clear();
    unused(before);
    if (!done)
      continue;
    appendEntries(martif, piece.martif);
    if (pieces.facts)
      addFacts(*pieces.facts, piece.facts, at.line);
    if (piece.headerRead)
      martif.MartifHeader = std::move(piece.martif.MartifHeader);
    if (!piece.outcome.ok()) {
      ReadOutcome outcome = std::move(piece.outcome);
      if (outcome.ended != Ended::outOfMemory) {
        const Position failedAt = shiftedBy({outcome.line, outcome.column}, at, leadCharacters);
        outcome.line = failedAt.line;
        outcome.column = failedAt.column;
      }
      return outcome;
    }
    if (!piece.watch.reached)
      return {}; // the root's end tag
    const size_t j = piece.watch.reachedAt;
    at = shiftedBy(piece.watch.where, at, leadCharacters);
    {
      const std::lock_guard<std::mutex> lock(pieces.mutex);
      pieces.all[j]->wanted = true;
      advance(pieces, i, j, false);
    }
    i = j;
  }
}

} // namespace

bool readInPieces(std::string_view data, size_t root, const std::vector<std::string>& declared,
                  Martif& martif, const ReadSettings& settings, ReadOutcome& outcome) {
  const std::string_view doc = data.substr(root);
  if (settings.threads < 1 || doc.size() < 2 * settings.pieceSize)
    return false;
  // A header larger than a piece (or than 1 MiB) is read in one pass with the rest.
  Head head;
  if (!readHead(doc, std::max(settings.pieceSize, size_t{1} << 20), head, settings))
    return false;

  // Where no second split point is found, one pass reads as fast and gives back the input's
  // pages as it goes.
  const std::vector<size_t> points = splitPoints(doc, head.first.offset, settings.pieceSize);
  if (points.size() < 2)
    return false;
  Pieces pieces;
  pieces.doc = doc;
  pieces.points = &points;
  pieces.context = &head.first.open;
  pieces.lead = startTagsOf(head.first.open);
  pieces.declared = &declared;
  pieces.facts = settings.facts;
  pieces.ahead = settings.threads;
  pieces.all.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    pieces.all.push_back(std::make_unique<Piece>());
  pieces.all[0]->wanted = true;

  Workers workers{pieces, {}};
  try {
    for (unsigned t = 0; t < settings.threads && t < points.size(); ++t)
      workers.threads.emplace_back(readPieces, std::ref(pieces), std::cref(settings));
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started do the work.
  }
  if (workers.threads.empty())
    return false;

  martif = std::move(head.martif);
  size_t released = 0;
  outcome = joinPieces(pieces, shiftedBy(head.first.where, positionAt(data, root)), martif,
                       [&](size_t unused) {
                         if (settings.parsed && unused > released) {
                           released = unused;
                           settings.parsed(data.substr(0, root + released));
                         }
                       });
  outcome.rootRead = true;
  return true;
}
