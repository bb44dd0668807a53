#include "pieces.hpp"

#include "binding.hpp"
#include "stretch.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

bool endsName(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/';
}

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
  // Memory ran out while reading the piece: joining it runs out of memory too.
  bool outOfMemory = false;
  std::atomic<bool> cancelled{false};
  bool done = false; // guarded by the pieces' mutex
};

struct Pieces {
  std::string_view doc;
  const std::vector<size_t>* points = nullptr;
  std::string_view context; // the open elements' names, end to end
  std::string lead;         // their start tags
  // The entities that the document type declaration declares.
  const std::vector<std::string>* declared = nullptr;
  std::vector<std::unique_ptr<Piece>> all;
  EntryFacts* facts = nullptr; // of the pieces joined
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished;
};

void readPiece(Pieces& pieces, size_t i, const ReadSettings& settings) {
  Piece& piece = *pieces.all[i];
  const size_t begin = (*pieces.points)[i];
  piece.watch.points = pieces.points;
  piece.watch.next = i + 1;
  piece.watch.base =
      static_cast<std::int64_t>(begin) - static_cast<std::int64_t>(pieces.lead.size());
  piece.watch.context = pieces.context;
  piece.watch.cancelled = &piece.cancelled;
  Binding b;
  b.martif = &piece.martif;
  b.watch = &piece.watch;
  b.declared = pieces.declared;
  b.doc = pieces.doc;
  const std::string_view text = pieces.doc.substr(begin);
  const std::vector<TermEntry>& entries = piece.martif.MartifText.MartifBody.TermEntries;
  piece.outcome = parseStretch(b, pieces.lead, text, text, true, [&](size_t) {
    if (settings.allocated && !entries.empty() && !entries.back().LangSets.empty())
      settings.allocated(entries.back().LangSets.data());
  });
  piece.headerRead = b.headerRead;
  piece.facts = b.facts;
}

void readPieces(Pieces& pieces, const ReadSettings& settings) {
  for (;;) {
    const size_t i = pieces.next.fetch_add(1);
    if (i >= pieces.all.size() || pieces.stop.load())
      return;
    Piece& piece = *pieces.all[i];
    if (!piece.cancelled.load(std::memory_order_relaxed)) {
      try {
        readPiece(pieces, i, settings);
      } catch (const std::bad_alloc&) {
        piece.outOfMemory = true;
      }
    }
    const std::lock_guard<std::mutex> lock(pieces.mutex);
    piece.done = true;
    pieces.finished.notify_all();
  }
}

// The reading threads, stopped and joined when it goes out of scope, whatever the join of
// the pieces came to.
struct Workers {
  Pieces& pieces;
  std::vector<std::thread> threads;

  ~Workers() {
    pieces.stop.store(true);
    for (const std::unique_ptr<Piece>& piece : pieces.all)
      piece->cancelled.store(true);
    for (std::thread& thread : threads)
      thread.join();
  }
};

std::uint64_t characters(std::string_view text) {
  return static_cast<std::uint64_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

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
  SplitWatch found;
};

bool readHead(std::string_view doc, size_t limit, Head& head) {
  head.found.findFirst = true;
  Binding b;
  b.martif = &head.martif;
  b.watch = &head.found;
  parseStretch(b, "", doc.substr(0, limit), doc, false);
  return head.found.reached;
}

// The start tags of the elements open around the first entry, as the head read them.
std::string leadOf(const SplitWatch& found) {
  std::string lead;
  for (size_t end = 0, begin = 0; end < found.firstEnds.size(); begin = found.firstEnds[end++]) {
    lead += '<';
    lead.append(found.firstContext, begin, found.firstEnds[end] - begin);
    lead += '>';
  }
  return lead;
}

// The offset before which no piece still running may read: the start of the first piece
// before piece j that has not finished, or else piece j's own.
size_t unusedBefore(Pieces& pieces, size_t j) {
  const std::lock_guard<std::mutex> lock(pieces.mutex);
  for (size_t k = 0; k < j; ++k)
    if (!pieces.all[k]->done)
      return (*pieces.points)[k];
  return (*pieces.points)[j];
}

// Takes the pieces in document order, from the first, each from where the one before it
// vouched for it, into martif; start is the position of the first piece's first byte.
ReadOutcome joinPieces(Pieces& pieces, Position start, Martif& martif,
                       const std::function<void(size_t)>& unused) {
  const std::uint64_t leadCharacters = characters(pieces.lead);
  Position at = start;
  for (size_t i = 0;;) {
    Piece& piece = *pieces.all[i];
    {
      std::unique_lock<std::mutex> lock(pieces.mutex);
      pieces.finished.wait(lock, [&] { return piece.done; });
    }
    if (piece.outOfMemory)
      throw std::bad_alloc();
    appendEntries(martif, piece.martif);
    if (pieces.facts)
      addFacts(*pieces.facts, piece.facts, at.line);
    if (piece.headerRead)
      martif.MartifHeader = std::move(piece.martif.MartifHeader);
    if (!piece.outcome.ok) {
      ReadOutcome outcome = std::move(piece.outcome);
      const Position failedAt = shiftedBy({outcome.line, outcome.column}, at, leadCharacters);
      outcome.line = failedAt.line;
      outcome.column = failedAt.column;
      return outcome;
    }
    if (!piece.watch.reached)
      return {}; // the root's end tag
    const size_t j = piece.watch.reachedAt;
    at = shiftedBy(piece.watch.where, at, leadCharacters);
    // The pieces in between began where no parser has vouched for them.
    for (size_t k = i + 1; k < j; ++k)
      pieces.all[k]->cancelled.store(true);
    i = j;
    unused(unusedBefore(pieces, j));
  }
}

} // namespace

bool readInPieces(std::string_view data, size_t root, const std::vector<std::string>& declared,
                  Martif& martif, const ReadSettings& settings, ReadOutcome& outcome) {
  const std::string_view doc = data.substr(root);
  if (settings.threads < 2 || doc.size() < 2 * settings.pieceSize)
    return false;
  // A header larger than a piece (or than 1 MiB) is read in one pass with the rest.
  Head head;
  if (!readHead(doc, std::max(settings.pieceSize, size_t{1} << 20), head))
    return false;

  // Where no second split point is found, one pass reads as fast and gives back the input's
  // pages as it goes, which a piece does only once it is joined.
  const std::vector<size_t> points = splitPoints(doc, head.found.reachedAt, settings.pieceSize);
  if (points.size() < 2)
    return false;
  Pieces pieces;
  pieces.doc = doc;
  pieces.points = &points;
  pieces.context = head.found.firstContext;
  pieces.lead = leadOf(head.found);
  pieces.declared = &declared;
  pieces.facts = settings.facts;
  pieces.all.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    pieces.all.push_back(std::make_unique<Piece>());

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
  outcome = joinPieces(pieces, shiftedBy(head.found.where, positionAt(data, root)), martif,
                       [&](size_t unused) {
                         if (settings.parsed && unused > released) {
                           released = unused;
                           settings.parsed(data.substr(0, root + released));
                         }
                       });
  outcome.rootRead = true;
  return true;
}
