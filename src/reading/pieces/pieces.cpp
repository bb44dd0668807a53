#include "reading/pieces/pieces.hpp"

#include "reading/events/events.hpp"
#include "reading/events/open_elements.hpp"
#include "reading/expat/expat_reader.hpp"
#include "reading/pieces/entry_tags.hpp"
#include "reading/stretch.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

// A piece's bytes: a buffer that the input is pulled straight into, used again for later
// pieces once its own is dropped.
struct Bytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  size_t capacity = 0;
};

std::string_view view(const Bytes& b, size_t from = 0) {
  return {b.data.get() + from, b.size - from};
}

// Makes room for at least n bytes, keeping those held.
void reserve(Bytes& b, size_t n) {
  if (n <= b.capacity)
    return;
  const size_t capacity = std::max(n, b.capacity + b.capacity / 2);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (b.size > 0)
    std::memcpy(data.get(), b.data.get(), b.size);
  b.data = std::move(data);
  b.capacity = capacity;
}

void append(Bytes& b, std::string_view bytes) {
  reserve(b, b.size + bytes.size());
  if (!bytes.empty())
    std::memcpy(b.data.get() + b.size, bytes.data(), bytes.size());
  b.size += bytes.size();
}

// How a piece's own bytes end.
enum class PieceEnd : unsigned char {
  Open,     // still coming in
  AtPoint,  // at a split point: the next piece begins there, at a "<termEntry" look-alike
  Cut,      // where they had come to when no split point came for too long
  Document, // at the document's end
};

// What reading a piece, or reading on in one pass from one, came to.
struct StretchReading {
  Martif martif; // the root's attributes, the header and the entries read
  RowStore rows; // the entries' rows instead, once formed
  ReadOutcome outcome;
  EntryFacts facts;      // lines counted from the reading's first
  bool rootRead = false; // the root's start tag was accepted
  bool headerRead = false;
  bool rootEnded = false; // stopped at the root's end tag
  // Stopped at a split point, as a <termEntry> start tag in <body> with the elements open that
  // the pieces begin in: where the reader counted it (from its first line, lead included), and
  // those elements.
  bool reached = false;
  Position where;
  OpenElements open;
};

// A stretch of the document, from a split point (or the root, or a cut) to the next. Its reading
// ahead, by a thread or by the join, counts only once the reading before it has reached its
// first byte as a split point: the pieces are only a way to read a sound document sooner.
struct Piece {
  std::uint64_t start = 0; // offset of its first byte from the root's '<'
  // Its own bytes, then, for a piece that ends at a split point, those of the tag there (up
  // to its '>', or a bounded length), so that its reading can see that tag whole.
  Bytes bytes;
  size_t own = 0; // its own bytes, once its end is known
  PieceEnd end = PieceEnd::Open;
  bool beginsAtPoint = true; // else it goes on from a cut
  bool complete = false;     // holds every byte its reading may look at
  // The reading ahead: claimed by one thread, done once its result is in reading.
  bool claimed = false;
  bool done = false;
  std::atomic<bool> cancelled{false}; // its reading is no longer wanted
  StretchReading reading;
};

// Whether piece is worth reading ahead: it begins at a split point and ends at the next or at
// the document's end. A piece that ends at a cut can vouch for nothing.
bool worthReading(const Piece& piece) {
  return piece.beginsAtPoint && (piece.end == PieceEnd::AtPoint || piece.end == PieceEnd::Document);
}

struct Pieces {
  Pieces(Input& in, const ReadSettings& how) : input(in), settings(how) {}
  Input& input;
  const ReadSettings& settings;
  const std::vector<std::string>* declared = nullptr;
  const EntrySink* sink = nullptr;
  EntryTagSearch search;
  bool searching = true;
  bool anyRoot = false; // a root of any name is taken
  size_t cutAt = 0;     // a piece with no split point grows to this many bytes, then is cut
  size_t tagCap = 0;    // the bytes of a split point's tag a piece holds, at most
  size_t ahead = 1;     // pieces read ahead of the join, at most
  std::vector<std::uint64_t> found;
  std::vector<Bytes> spare;

  // The elements open at every split point, once the reading has come to the first; set once,
  // by the join, before any piece but the first is read.
  bool contextKnown = false;
  OpenElements context;
  std::string lead; // their start tags
  std::uint64_t leadCharacters = 0;

  // Guarded by mutex: the pieces (only the calling thread adds, fills and drops them; a
  // piece's bytes change only while it is not complete), their claims, and what follows.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::unique_ptr<Piece>> all;
  size_t dropped = 0; // the index of all.front()
  size_t joinAt = 0;  // the piece the join has come to
  size_t waiting = 0; // pieces before this are complete
  bool stop = false;  // the reading is over: threads end
};

Piece& pieceAt(Pieces& ps, size_t k) { return *ps.all[k - ps.dropped]; }
size_t pieceCount(const Pieces& ps) { return ps.dropped + ps.all.size(); }

Bytes takeSpare(Pieces& ps) {
  if (ps.spare.empty())
    return {};
  Bytes b = std::move(ps.spare.back());
  ps.spare.pop_back();
  return b;
}

// Takes back the buffer of a piece whose bytes are no longer wanted, overwritten when the
// settings ask for it (a reading that looks at it again then reads garbage).
void giveSpare(Pieces& ps, Bytes& bytes) {
  if (ps.settings.chunks.scribble && bytes.data)
    std::memset(bytes.data.get(), '<', bytes.capacity);
  bytes.size = 0;
  if (bytes.data && ps.spare.size() < 2 * ps.ahead + 4 &&
      bytes.capacity <= 2 * (ps.cutAt + ps.settings.chunks.chunk + ps.tagCap))
    ps.spare.push_back(std::move(bytes));
  bytes = Bytes();
}

Piece& newPiece(Pieces& ps, std::uint64_t start, bool beginsAtPoint) {
  auto piece = std::make_unique<Piece>();
  piece->start = start;
  piece->beginsAtPoint = beginsAtPoint;
  piece->bytes = takeSpare(ps);
  // Room for all a piece holds, at once: the input is pulled into it with no copy as it grows.
  reserve(piece->bytes, ps.cutAt + std::max<size_t>(ps.settings.chunks.chunk, 1) + ps.tagCap);
  ps.all.push_back(std::move(piece));
  return *ps.all.back();
}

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
  if (ps.searching)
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

// Pulls the input's next bytes straight into the last piece, on the calling thread only (the
// last piece is not complete: no other thread looks at it).
void pump(Pieces& ps) {
  Piece& last = *ps.all.back();
  const size_t chunk = std::max<size_t>(ps.settings.chunks.chunk, 1);
  reserve(last.bytes, last.bytes.size + chunk);
  const size_t n = pullInput(ps.input, last.bytes.data.get() + last.bytes.size, chunk);
  {
    const std::lock_guard<std::mutex> lock(ps.mutex);
    if (n == 0) {
      endDocument(ps);
    } else {
      last.bytes.size += n;
      takeIn(ps, last.bytes.size - n);
    }
  }
  ps.changed.notify_all();
}

// Forms the rows of the entries r holds, where the sink wants rows: on the thread that read
// them.
void formRows(const EntrySink& sink, StretchReading& r) {
  std::vector<TermEntry>& entries = r.martif.MartifText.MartifBody.TermEntries;
  if (!sink.takeRows)
    return;
  for (const TermEntry& entry : entries)
    addRow(r.rows, entry);
  entries.clear();
}

// Stops a piece's reading at its end: a reader that goes past a split point there, without
// taking it as one, cannot vouch for the piece after it.
bool stopPast(size_t) { return false; }

// Reads piece ahead, as one pass would read it from its first byte if the reading before it
// came there at a split point: lead puts the reader there; context is what it must find open
// at the piece's end (null: any element may be open there, the reading then learns which).
void readAhead(Pieces& ps, Piece& piece, std::string_view lead, const OpenElements* context) {
  StretchReading& r = piece.reading;
  try {
    std::vector<size_t> points{0};
    if (piece.end == PieceEnd::AtPoint)
      points.push_back(piece.own);
    SplitWatch watch;
    watch.points = &points;
    watch.next = 1;
    watch.base = -static_cast<std::int64_t>(lead.size());
    watch.context = context;
    watch.passed = stopPast;
    watch.cancelled = &piece.cancelled;
    ReadState e;
    e.binding.martif = &r.martif;
    e.binding.anyRoot = ps.anyRoot;
    e.watch = &watch;
    e.declared = ps.declared;
    const std::string_view text = view(piece.bytes);
    e.lines.doc = text;
    const auto tick = [&](size_t n) {
      countEntryLines(e.lines, n);
      return !piece.cancelled.load(std::memory_order_relaxed);
    };
    r.outcome = readStretch(e, lead, text, piece.end == PieceEnd::Document, ps.settings, tick);
    r.reached = watch.reached;
    r.where = watch.where;
    r.open = std::move(watch.open);
    r.rootRead = e.binding.rootRead;
    r.rootEnded = e.binding.place == Place::Done;
    r.headerRead = e.binding.headerRead;
    r.facts = e.binding.facts;
    if (r.outcome.ok() && !piece.cancelled.load())
      formRows(*ps.sink, r);
  } catch (const std::bad_alloc&) {
    r.outcome = outOfMemory();
  }
  if (piece.cancelled.load())
    r.martif = Martif();
}

// Whether the reading ahead of a piece can be taken as one pass's: it read the piece to the
// split point at its end, or to the root's end tag, with no fault (a fault is for the reading
// on in one pass to find and word).
bool vouches(const Piece& piece) {
  return piece.done && piece.reading.outcome.ok() &&
         (piece.reading.reached || piece.reading.rootEnded);
}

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
      ps.changed.wait(lock, [&] { return ps.stop || (piece = nextToRead(ps)) != nullptr; });
      if (ps.stop)
        return;
      piece->claimed = true;
    }
    readAhead(ps, *piece, ps.lead, &ps.context);
    {
      const std::lock_guard<std::mutex> lock(ps.mutex);
      piece->done = true;
    }
    ps.changed.notify_all();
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
    ps.changed.notify_all();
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
    ps.changed.wait(lock, [&] { return piece.done; });
    return piece;
  }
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

// Reads on in one pass from piece i, whose first byte the reading before it came to as a split
// point (or which begins at the root): one expat parser is given the lead, then the own bytes of
// piece i and of each piece after it, until it stops at a split point where a piece begins,
// fails, or comes to the root's end tag or the document's end. next gets the piece that begins
// at the split point it stopped at. Each piece's bytes go once the parser is past them (but the
// last MiB, for a message), so memory stays a few pieces however far it reads.
void readOn(Pieces& ps, size_t i, StretchReading& into, size_t& next) {
  const bool atRoot = pieceAt(ps, i).start == 0 && !ps.contextKnown;
  const std::string_view lead = atRoot ? std::string_view() : std::string_view(ps.lead);
  const std::uint64_t begin = pieceAt(ps, i).start;
  std::vector<size_t> points{0};
  std::vector<size_t> startsAt{i}; // the piece that begins at each point
  SplitWatch watch;
  watch.points = &points;
  watch.next = 1;
  watch.base = -static_cast<std::int64_t>(lead.size());
  watch.context = atRoot ? nullptr : &ps.context;
  ReadState e;
  e.binding.martif = &into.martif;
  e.binding.anyRoot = ps.anyRoot;
  e.watch = &watch;
  e.declared = ps.declared;
  ExpatReading expat = startExpat(e, lead, ps.settings.chunks);
  if (!expat) {
    into.outcome = outOfMemory();
    return;
  }
  // A message about a fault reads on from it a few characters: the part before the one fed
  // is kept up to its last MiB.
  std::string before;
  // While expat holds a token unfinished, it scans it again from its start with each part fed:
  // parts are gathered until they are as long as it, so that a huge token costs linear time.
  std::string gathered;
  size_t gatheredAt = 0;
  // The parser is done with piece k, whose bytes go. The split point at its first byte, if the
  // parser has not stopped there yet, is one it may no longer stop at: the join could not go on
  // from a piece whose bytes are gone. It then reads on past it.
  const auto leave = [&](size_t k, Piece& piece) {
    if (watch.next < startsAt.size() && startsAt[watch.next] == k)
      ++watch.next;
    passPiece(ps, piece);
  };
  bool first = true;
  for (size_t k = i;; ++k) {
    Piece& piece = awaitComplete(ps, k);
    if (piece.end == PieceEnd::AtPoint) {
      points.push_back(static_cast<size_t>(piece.start + piece.own - begin));
      startsAt.push_back(k + 1);
    }
    const bool final = piece.end == PieceEnd::Document;
    const size_t base = static_cast<size_t>(piece.start - begin);
    std::string_view text = view(piece.bytes).substr(0, piece.own);
    if (!gathered.empty() || (!final && expatPending(*expat) > text.size())) {
      if (gathered.empty())
        gatheredAt = base;
      gathered += text;
      if (!final && gathered.size() < expatPending(*expat)) {
        leave(k, piece);
        continue;
      }
      text = gathered;
    }
    const size_t textAt = gathered.empty() ? base : gatheredAt;
    if (first)
      e.lines.doc = text;
    else
      moveEntryLines(e.lines, text, textAt);
    first = false;
    const auto tick = [&](size_t n) {
      countEntryLines(e.lines, textAt + n);
      return true;
    };
    into.outcome = feedExpat(*expat, text, before, final, tick);
    if (!into.outcome.ok() || e.stopped || final) {
      if (!into.outcome.ok())
        dropOpenEntry(e);
      break;
    }
    countEntryLines(e.lines, textAt + text.size());
    e.lines.doc = {};
    e.lines.base = textAt + text.size();
    before.assign(text.substr(text.size() - std::min<size_t>(text.size(), size_t{1} << 20)));
    gathered.clear();
    leave(k, piece);
  }
  expat.reset();
  into.reached = watch.reached;
  into.where = watch.where;
  into.open = std::move(watch.open);
  if (watch.reached)
    next = startsAt[watch.reachedAt];
  into.rootRead = e.binding.rootRead;
  into.rootEnded = e.binding.place == Place::Done;
  into.headerRead = e.binding.headerRead;
  into.facts = e.binding.facts;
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
    if (r.headerRead)
      martif.MartifHeader = std::move(r.martif.MartifHeader);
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
    }
    ps.changed.notify_all();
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
  ps.cutAt = 2 * std::max<size_t>(settings.pieceSize, entryTagReach);
  ps.tagCap = std::max<size_t>(settings.chunks.carry, 64);
  ps.ahead = std::max(settings.threads, 1u);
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
