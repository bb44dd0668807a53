#include "reading/pieces.hpp"

#include "reading/entry_tags.hpp"
#include "reading/events.hpp"
#include "reading/expat_reader.hpp"
#include "reading/open_elements.hpp"
#include "reading/stretch.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

// One piece: the document's bytes from a split point up to just past the start tag at the
// next split point (or to the document's end), read by a parser of its own that is first
// given the start tags of the elements open at every split point. Its parser reads to that
// next point and vouches for it, or, where it cannot (the tag stands in a comment, in CDATA,
// in a deeper element), runs off its bytes: the piece is then read again with those of the
// pieces after it.
struct Piece {
  std::string bytes;
  std::uint64_t point = 0; // offset in the document (from the root's '<') of bytes[0]
  // The next split point, once found; bytes then end just past its tag's '>', or a token's
  // length after it.
  bool hasNext = false;
  std::uint64_t next = 0;
  bool complete = false; // bytes hold all the piece's reading may look at
  bool last = false;     // bytes run to the document's end
  // A piece in which no split point came for far longer than a piece is cut where its bytes
  // have come to (cut), and the bytes after it go on in a piece that begins at no split point
  // (continued): that one is never read on its own, only by the parser that runs off the
  // pieces before it. A huge entry is so read as a stream, not held whole.
  bool cut = false;
  bool continued = false;

  // The reading, its split points counted from bytes[0]: 0, then the points it watches.
  std::vector<size_t> points;
  Martif martif;
  SplitWatch watch;
  ReadOutcome outcome;
  bool headerRead = false;
  bool ranOff = false; // came to the end of bytes, or past its last point, vouching for none
  EntryFacts facts;    // lines counted from the piece's first
  std::atomic<bool> cancelled{false};
  // Guarded by the pieces' mutex.
  bool started = false;
  bool done = false;
};

// What every piece's reading shares.
struct Common {
  const OpenElements* context = nullptr; // the elements open at every split point
  std::string lead;                      // their start tags
  const std::vector<std::string>* declared = nullptr;
};

// Sets piece's watch on its split points, the first of which is its own first byte, for a
// parser first given the common lead.
void startWatch(const Common& common, Piece& piece) {
  piece.watch = SplitWatch{};
  piece.watch.points = &piece.points;
  piece.watch.next = 1;
  piece.watch.base = -static_cast<std::int64_t>(common.lead.size());
  piece.watch.context = common.context;
  piece.watch.cancelled = &piece.cancelled;
}

void readPiece(const Common& common, Piece& piece, const ReadSettings& settings) {
  startWatch(common, piece);
  // Points before the last are read past, as one pass would; past the last, the piece's bytes
  // may not hold what comes next.
  piece.watch.passed = [&piece](size_t k) {
    if (piece.last || k + 1 < piece.points.size())
      return true;
    piece.ranOff = true;
    return false;
  };
  Events e;
  e.binding.martif = &piece.martif;
  e.watch = &piece.watch;
  e.declared = common.declared;
  e.lines.doc = piece.bytes;
  const std::string_view text = piece.bytes;
  const std::vector<TermEntry>& entries = piece.martif.MartifText.MartifBody.TermEntries;
  const auto tick = [&](size_t n) {
    if (settings.allocated && !entries.empty() && !entries.back().LangSets.empty())
      settings.allocated(entries.back().LangSets.data());
    countEntryLines(e.lines, n);
    return !piece.cancelled.load(std::memory_order_relaxed);
  };
  // Bytes that end before the document does are read as far as they go: their end is no
  // fault, and the piece then ran off them.
  piece.outcome = readStretch(e, common.lead, text, text, piece.last, settings, tick);
  if (!piece.last && piece.outcome.ok() && !piece.watch.reached && e.binding.place != Place::Done)
    piece.ranOff = true;
  piece.headerRead = e.binding.headerRead;
  piece.facts = e.binding.facts;
}

// The pieces as the input comes in, and their reading.
struct Pieces {
  Pieces(ChunkStream& input, const ReadSettings& how) : stream(input), settings(how) {}
  ChunkStream& stream;
  const ReadSettings& settings;
  Common common;
  EntryTagSearch search;
  std::uint64_t root = 0; // the root's offset in the input
  std::uint64_t docEnd = 0;
  std::size_t tagCap = 0; // bytes after a split point a piece holds, at most, for its tag
  std::size_t cutAt = 0;  // a piece with no split point in it is cut past this many bytes
  std::vector<std::uint64_t> found;

  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by mutex, but for the pieces' bytes, which only the calling thread fills before
  // a piece is complete, and the pieces' reading, which only one thread does at a time.
  std::deque<std::unique_ptr<Piece>> all;
  size_t firstFilling = 0; // pieces before this are complete
  size_t nextToRead = 0;
  size_t frontier = 0; // the piece the join has come to
  size_t ahead = 1;
  size_t dropped = 0; // pieces before this hold nothing any more
  bool stop = false;
  // Buffers of pieces dropped, used again for the bytes of new ones.
  std::vector<std::string> spare;
};

// Appends bytes to a piece still being filled; marks it complete once it holds its next
// point's tag.
void fill(Pieces& pieces, Piece& piece, std::string_view bytes) {
  if (!piece.hasNext) {
    piece.bytes += bytes;
    return;
  }
  const size_t limit = static_cast<size_t>(piece.next - piece.point) + pieces.tagCap;
  const size_t room = limit > piece.bytes.size() ? limit - piece.bytes.size() : 0;
  const std::string_view part = bytes.substr(0, room);
  const size_t close = part.find('>');
  piece.bytes += part.substr(0, close == std::string_view::npos ? part.size() : close + 1);
  if (close != std::string_view::npos || piece.bytes.size() >= limit)
    piece.complete = true;
}

// The piece has its next point at next: its bytes end past that point's tag.
void endAt(Pieces& pieces, Piece& piece, std::uint64_t next) {
  piece.hasNext = true;
  piece.next = next;
  const size_t from = static_cast<size_t>(next - piece.point);
  std::string tail = piece.bytes.substr(from);
  piece.bytes.resize(from);
  fill(pieces, piece, tail);
}

// A buffer for a new piece's bytes: one used before, or one with room for a piece.
std::string takeSpare(Pieces& pieces) {
  if (pieces.spare.empty()) {
    std::string bytes;
    bytes.reserve(pieces.settings.pieceSize + pieces.settings.chunks.chunk + pieces.tagCap);
    return bytes;
  }
  std::string bytes = std::move(pieces.spare.back());
  pieces.spare.pop_back();
  return bytes;
}

// Takes back the buffer of a piece that is dropped, overwritten when the chunks' buffers are.
void giveSpare(Pieces& pieces, std::string& bytes) {
  if (pieces.settings.chunks.scribble)
    std::fill(bytes.begin(), bytes.end(), '<');
  bytes.clear();
  // A few are kept; one that grew far past a piece goes back to the system.
  if (pieces.spare.size() < 2 * pieces.ahead + 4 &&
      bytes.capacity() <=
          2 * (pieces.settings.pieceSize + pieces.settings.chunks.chunk) + pieces.tagCap)
    pieces.spare.push_back(std::move(bytes));
  bytes = std::string();
}

// Cuts the last piece, which has no split point in it and has grown past pieces.cutAt, and
// begins one that goes on from the cut. The search may yet find a split point whose tag began
// up to a prefix and a name before the bytes taken in so far: the new piece takes the last
// bytes of the one cut, so that such a point lies in it.
void cut(Pieces& pieces) {
  Piece& before = *pieces.all.back();
  const size_t keep = std::min<size_t>(before.bytes.size(), entryTagReach);
  auto piece = std::make_unique<Piece>();
  piece->bytes = takeSpare(pieces);
  piece->point = before.point + (before.bytes.size() - keep);
  piece->continued = true;
  piece->bytes.append(before.bytes, before.bytes.size() - keep, keep);
  before.bytes.resize(before.bytes.size() - keep);
  before.cut = true;
  before.complete = true;
  pieces.all.push_back(std::move(piece));
}

// Takes in the document's next bytes: every piece being filled gets them, and the split points
// among them begin new pieces. The last piece takes the bytes only up to each point in them,
// and the piece begun there the bytes from it: they are copied once, not again out of the
// piece before. The pieces' mutex is held.
void takeIn(Pieces& pieces, std::string_view bytes) {
  for (size_t i = pieces.firstFilling; i + 1 < pieces.all.size(); ++i)
    if (!pieces.all[i]->complete)
      fill(pieces, *pieces.all[i], bytes);
  pieces.found.clear();
  searchEntryTags(pieces.search, bytes, pieces.found);
  const std::uint64_t bytesAt = pieces.docEnd;
  pieces.docEnd += bytes.size();
  size_t taken = 0; // bytes the last piece holds
  for (const std::uint64_t point : pieces.found) {
    Piece& before = *pieces.all.back();
    auto piece = std::make_unique<Piece>();
    piece->point = point;
    piece->bytes = takeSpare(pieces);
    if (point >= bytesAt + taken) {
      const size_t at = static_cast<size_t>(point - bytesAt);
      before.bytes += bytes.substr(taken, at - taken);
      taken = at;
      before.hasNext = true;
      before.next = point;
    } else {
      // The point's tag began in bytes the piece already holds.
      piece->bytes.append(before.bytes, static_cast<size_t>(point - before.point));
      endAt(pieces, before, point);
    }
    if (!before.complete)
      fill(pieces, before, bytes.substr(taken));
    pieces.all.push_back(std::move(piece));
  }
  if (!pieces.all.back()->complete)
    fill(pieces, *pieces.all.back(), bytes.substr(taken));
  if (!pieces.all.back()->hasNext && pieces.all.back()->bytes.size() >= pieces.cutAt)
    cut(pieces);
  while (pieces.firstFilling < pieces.all.size() && pieces.all[pieces.firstFilling]->complete)
    ++pieces.firstFilling;
}

// Reads the input's next chunk into the pieces; false at the end of the input, where every
// piece is complete.
bool pump(Pieces& pieces) {
  ChunkStream& stream = pieces.stream;
  const Pull pulled = pullChunk(stream);
  const std::lock_guard<std::mutex> lock(pieces.mutex);
  if (pulled == Pull::Chunk) {
    const StreamChunk& chunk = stream.held.back();
    takeIn(pieces, std::string_view(chunk.data(stream.pool), chunk.size));
    releaseAll(stream);
  } else {
    // The pieces not complete run to the document's end.
    for (size_t i = pieces.firstFilling; i < pieces.all.size(); ++i)
      if (!pieces.all[i]->complete) {
        pieces.all[i]->complete = true;
        pieces.all[i]->last = true;
      }
    pieces.firstFilling = pieces.all.size();
  }
  pieces.changed.notify_all();
  return pulled == Pull::Chunk;
}

// Sets the split points piece's reading watches: its own first byte, then the next point.
void watchNext(Piece& piece) {
  piece.points.assign(1, 0);
  if (piece.hasNext)
    piece.points.push_back(static_cast<size_t>(piece.next - piece.point));
}

// The next piece a reading thread may take: complete, not started, within reach of the join.
// The pieces' mutex is held.
Piece* nextPiece(Pieces& pieces) {
  while (pieces.nextToRead < pieces.all.size()) {
    Piece& piece = *pieces.all[pieces.nextToRead];
    if (!piece.complete || pieces.nextToRead > pieces.frontier + pieces.ahead)
      return nullptr;
    ++pieces.nextToRead;
    if (piece.cancelled.load() || piece.continued) {
      piece.done = true;
      continue;
    }
    piece.started = true;
    return &piece;
  }
  return nullptr;
}

// Reads piece and tells the others; its records go at once when it is no longer wanted.
void readAndTell(Pieces& pieces, Piece& piece) {
  try {
    watchNext(piece);
    readPiece(pieces.common, piece, pieces.settings);
  } catch (const std::bad_alloc&) {
    piece.outcome = outOfMemory();
  }
  if (piece.cancelled.load())
    piece.martif = Martif();
  const std::lock_guard<std::mutex> lock(pieces.mutex);
  piece.done = true;
  pieces.changed.notify_all();
}

void readPieces(Pieces& pieces) {
  for (;;) {
    Piece* piece = nullptr;
    {
      std::unique_lock<std::mutex> lock(pieces.mutex);
      pieces.changed.wait(lock, [&] { return pieces.stop || (piece = nextPiece(pieces)); });
      if (pieces.stop)
        return;
    }
    readAndTell(pieces, *piece);
  }
}

// The reading threads, stopped and joined when it goes out of scope.
struct Workers {
  Pieces& pieces;
  std::vector<std::thread> threads;

  ~Workers() {
    {
      const std::lock_guard<std::mutex> lock(pieces.mutex);
      pieces.stop = true;
      for (const std::unique_ptr<Piece>& piece : pieces.all)
        if (piece)
          piece->cancelled.store(true);
      pieces.changed.notify_all();
    }
    for (std::thread& thread : threads)
      thread.join();
  }
};

// Brings piece i to done: reads the input on while it may be needed, and reads the piece on
// this thread when no thread of its own will.
void await(Pieces& pieces, size_t i, bool threads) {
  // The pieces read ahead of the join, at most, before the input waits.
  const size_t most = pieces.ahead * 2 + 2;
  for (;;) {
    Piece* readHere = nullptr;
    bool more = false;
    {
      std::unique_lock<std::mutex> lock(pieces.mutex);
      Piece& piece = *pieces.all[i];
      if (piece.done)
        return;
      more = !pieces.stream.ended && (!piece.complete || pieces.all.size() < i + most);
      if (!more && !threads && piece.complete && !piece.started) {
        pieces.nextToRead = std::max(pieces.nextToRead, i);
        readHere = nextPiece(pieces);
      }
      if (!more && !readHere)
        pieces.changed.wait(lock);
    }
    if (readHere)
      readAndTell(pieces, *readHere);
    else if (more)
      pump(pieces);
  }
}

// Brings piece k to complete, reading the input on as needed.
void awaitComplete(Pieces& pieces, size_t k) {
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(pieces.mutex);
      if (k < pieces.all.size() && pieces.all[k]->complete)
        return;
      if (pieces.stream.ended && k >= pieces.all.size())
        return;
    }
    pump(pieces);
  }
}

// Reads on from piece i, whose parser ran off its bytes, as one pass would: one expat parser
// is given the lead and then the bytes of piece i and of each piece after it in turn, each up
// to the next one's split point, until it stops at a split point it vouches for, fails, or
// comes to the root's end tag or the document's end. Each piece's bytes go as soon as the
// parser is past them (but the last, for a message), so the reading holds a few pieces however
// far it reads.
void readOnward(Pieces& pieces, size_t i, Piece& into) {
  const Common& common = pieces.common;
  into.point = pieces.all[i]->point;
  into.points.assign(1, 0);
  startWatch(common, into);
  Events e;
  e.binding.martif = &into.martif;
  e.watch = &into.watch;
  e.declared = common.declared;
  const std::vector<TermEntry>& entries = into.martif.MartifText.MartifBody.TermEntries;
  ExpatReading expat = startExpat(e, common.lead, pieces.settings.chunks);
  if (!expat) {
    into.outcome = outOfMemory();
    return;
  }
  std::string before, gathered;
  size_t gatheredAt = 0; // the offset (from piece i's first byte) of gathered's first byte
  // For each split point watched, the piece that begins there, counted from piece i: a piece
  // that was cut adds none.
  std::vector<size_t> pieceAt{0};
  bool first = true;
  for (size_t k = i;; ++k) {
    awaitComplete(pieces, k);
    Piece* piece = nullptr;
    {
      const std::lock_guard<std::mutex> lock(pieces.mutex);
      piece = pieces.all[k].get();
    }
    // The piece's own bytes: up to the next point, or all of them when they run to the end.
    const size_t own = piece->last || !piece->hasNext
                           ? piece->bytes.size()
                           : static_cast<size_t>(piece->next - piece->point);
    if (piece->hasNext) {
      into.points.push_back(static_cast<size_t>(piece->next - into.point));
      pieceAt.push_back(k + 1 - i);
    }
    const size_t base = static_cast<size_t>(piece->point - into.point);
    std::string_view text = std::string_view(piece->bytes).substr(0, own);
    // While expat holds a token unfinished, it scans it again with each part: parts are
    // gathered until they are as long as it, so that a huge token costs linear time.
    if (!gathered.empty() || (!piece->last && expatPending(*expat) > own)) {
      if (gathered.empty())
        gatheredAt = base;
      gathered += text;
      if (!piece->last && gathered.size() < expatPending(*expat)) {
        const std::lock_guard<std::mutex> lock(pieces.mutex);
        piece->cancelled.store(true);
        if (!piece->started || piece->done)
          giveSpare(pieces, piece->bytes);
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
      if (pieces.settings.allocated && !entries.empty() && !entries.back().LangSets.empty())
        pieces.settings.allocated(entries.back().LangSets.data());
      countEntryLines(e.lines, textAt + n);
      return true;
    };
    into.outcome = feedExpat(*expat, text, before, piece->last, tick);
    if (!into.outcome.ok() || e.stopped || piece->last) {
      if (!into.outcome.ok())
        dropOpenEntry(e);
      break;
    }
    // The part goes: the line ends counted in it are kept, and nothing looks at it again.
    countEntryLines(e.lines, textAt + text.size());
    e.lines.doc = {};
    e.lines.base = textAt + text.size();
    // A message about a fault reads on from it a tag or a few characters: the part before
    // is kept up to its last MiB.
    before.assign(text.substr(text.size() - std::min<size_t>(text.size(), size_t{1} << 20)));
    gathered.clear();
    // The pieces the parser is past hold nothing it needs.
    const std::lock_guard<std::mutex> lock(pieces.mutex);
    piece->cancelled.store(true);
    if (!piece->started || piece->done)
      giveSpare(pieces, piece->bytes);
  }
  expat.reset();
  if (into.watch.reached)
    into.watch.reachedAt = pieceAt[into.watch.reachedAt];
  into.headerRead = e.binding.headerRead;
  into.facts = e.binding.facts;
}

// Drops the bytes and records of the pieces before i, which the join is past, but of those
// a thread still reads (cancelled).
void dropBehind(Pieces& pieces, size_t i) {
  const std::lock_guard<std::mutex> lock(pieces.mutex);
  bool reading = false;
  for (size_t k = pieces.dropped; k < i && k < pieces.all.size(); ++k) {
    Piece& piece = *pieces.all[k];
    if (piece.started && !piece.done) {
      reading = true;
      continue;
    }
    giveSpare(pieces, piece.bytes);
    piece.martif = Martif();
    if (!reading)
      pieces.dropped = k + 1;
  }
}

// Takes the pieces in document order, from the first, each from where the one before it
// vouched for it; start is the position of the first piece's first byte.
ReadOutcome joinPieces(Pieces& pieces, Position start, Martif& martif, const EntrySink& sink,
                       bool threads, EntryFacts* facts) {
  const std::uint64_t leadCharacters = characters(pieces.common.lead);
  Position at = start;
  for (size_t i = 0;;) {
    await(pieces, i, threads);
    Piece* piece = pieces.all[i].get();
    std::unique_ptr<Piece> onward;
    if (piece->ranOff) {
      onward = std::make_unique<Piece>();
      readOnward(pieces, i, *onward);
      piece = onward.get();
    }
    std::vector<TermEntry>& entries = piece->martif.MartifText.MartifBody.TermEntries;
    if (!entries.empty())
      sink.take(sink.context, entries);
    entries.clear();
    if (facts)
      addFacts(*facts, piece->facts, at.line);
    if (piece->headerRead)
      martif.MartifHeader = std::move(piece->martif.MartifHeader);
    if (!piece->outcome.ok()) {
      ReadOutcome outcome = std::move(piece->outcome);
      if (outcome.ended != Ended::outOfMemory) {
        const Position failedAt = shiftedBy({outcome.line, outcome.column}, at, leadCharacters);
        outcome.line = failedAt.line;
        outcome.column = failedAt.column;
      }
      return outcome;
    }
    if (!piece->watch.reached)
      return {}; // the root's end tag
    const size_t j = i + piece->watch.reachedAt;
    at = shiftedBy(piece->watch.where, at, leadCharacters);
    {
      const std::lock_guard<std::mutex> lock(pieces.mutex);
      for (size_t k = i + 1; k < j; ++k)
        pieces.all[k]->cancelled.store(true);
      pieces.frontier = j;
      pieces.changed.notify_all();
    }
    i = j;
    dropBehind(pieces, i);
  }
}

// The head: from the root's start tag to the first entry in <body>, whose open elements every
// later piece begins in.
struct Head {
  Martif martif;
  FirstEntry first;
  ReadOutcome outcome;
  bool rootRead = false;
  bool rootEnded = false; // the root's end tag came before any entry in <body>
};

void readHead(std::string_view doc, const std::vector<std::string>& declared, Head& head,
              const ReadSettings& settings) {
  Events e;
  e.binding.martif = &head.martif;
  e.declared = &declared;
  e.first = &head.first;
  head.outcome = readStretch(e, "", doc, doc, false, settings);
  head.rootRead = e.binding.rootRead;
  head.rootEnded = e.binding.place == Place::Done;
}

// Reads the stream's next chunk onto the end of doc; false at the end of the input.
bool gather(ChunkStream& stream, std::string& doc) {
  if (pullChunk(stream) != Pull::Chunk)
    return false;
  doc.append(stream.held.back().data(stream.pool), stream.held.back().size);
  releaseAll(stream);
  return true;
}

// Reads the document in doc, the whole of it from the root's '<', with one parser.
ReadOutcome readInOnePass(std::string_view doc, Position start,
                          const std::vector<std::string>& declared, bool anyRoot, Martif& martif,
                          const EntrySink& sink, const ReadSettings& settings) {
  Events e;
  e.binding.martif = &martif;
  e.binding.anyRoot = anyRoot;
  e.declared = &declared;
  e.lines.doc = doc;
  ReadOutcome outcome = readStretch(e, "", doc, doc, true, settings, [&](size_t n) {
    countEntryLines(e.lines, n);
    return true;
  });
  if (!outcome.ok() && outcome.ended != Ended::outOfMemory) {
    const Position at = shiftedBy({outcome.line, outcome.column}, start);
    outcome.line = at.line;
    outcome.column = at.column;
  }
  outcome.rootRead = e.binding.rootRead;
  if (settings.facts)
    addFacts(*settings.facts, e.binding.facts, start.line);
  std::vector<TermEntry>& entries = martif.MartifText.MartifBody.TermEntries;
  if (!entries.empty()) {
    std::vector<TermEntry> taken = std::move(entries);
    entries.clear();
    sink.take(sink.context, taken);
  }
  return outcome;
}

ReadOutcome readInPieces(ChunkStream& stream, std::string& doc, Position rootAt,
                         const std::vector<std::string>& declared, Head& head, Martif& martif,
                         const EntrySink& sink, const ReadSettings& settings) {
  Pieces pieces(stream, settings);
  pieces.common.context = &head.first.open;
  pieces.common.lead = startTagsOf(head.first.open);
  pieces.common.declared = &declared;
  pieces.tagCap = std::max<size_t>(settings.chunks.carry, 64);
  pieces.cutAt = 2 * std::max<size_t>(settings.pieceSize, entryTagReach);
  pieces.ahead = std::max(settings.threads, 1u);
  const std::uint64_t first = head.first.offset;
  pieces.search = startEntryTagSearch(first, settings.pieceSize, first);
  pieces.docEnd = first;
  auto piece = std::make_unique<Piece>();
  piece->point = first;
  piece->bytes = takeSpare(pieces);
  pieces.all.push_back(std::move(piece));
  takeIn(pieces, std::string_view(doc).substr(static_cast<size_t>(first)));
  doc = std::string();
  if (stream.ended) {
    for (const std::unique_ptr<Piece>& p : pieces.all)
      if (!p->complete)
        p->complete = p->last = true;
    pieces.firstFilling = pieces.all.size();
  }

  Workers workers{pieces, {}};
  if (settings.threads > 1) {
    try {
      for (unsigned t = 0; t < settings.threads; ++t)
        workers.threads.emplace_back(readPieces, std::ref(pieces));
    } catch (const std::system_error&) {
      // Fewer threads than asked for: those that started do the work, or this one.
    }
  }
  martif = std::move(head.martif);
  ReadOutcome outcome = joinPieces(pieces, shiftedBy(head.first.where, rootAt), martif, sink,
                                   !workers.threads.empty(), settings.facts);
  outcome.rootRead = true;
  return outcome;
}

ReadOutcome readAll(ChunkStream& stream, std::string& doc, Position rootAt,
                    const std::vector<std::string>& declared, bool anyRoot, Martif& martif,
                    const EntrySink& sink, const ReadSettings& settings) {
  // A document smaller than two pieces is read in one pass; so is one read with anyRoot.
  const size_t enough = std::max<size_t>(2 * settings.pieceSize, 1);
  while ((anyRoot || doc.size() < enough) && gather(stream, doc))
    ;
  for (size_t tryAt = doc.size(); !stream.ended;) {
    Head head;
    readHead(doc, declared, head, settings);
    if (head.first.found)
      return readInPieces(stream, doc, rootAt, declared, head, martif, sink, settings);
    if (head.rootEnded)
      break;
    // A fault before the first entry: the reading would fail there in one pass too.
    if (!head.outcome.ok() && head.outcome.ended != Ended::cancelled) {
      ReadOutcome outcome = std::move(head.outcome);
      if (outcome.ended != Ended::outOfMemory) {
        const Position at = shiftedBy({outcome.line, outcome.column}, rootAt);
        outcome.line = at.line;
        outcome.column = at.column;
      }
      outcome.rootRead = head.rootRead;
      martif = std::move(head.martif);
      return outcome;
    }
    // No entry in <body> yet: a longer head, read again.
    tryAt *= 2;
    while (doc.size() < tryAt && gather(stream, doc))
      ;
  }
  return readInOnePass(doc, rootAt, declared, anyRoot, martif, sink, settings);
}

} // namespace

ReadOutcome readFromRoot(ChunkStream& stream, std::string doc, Position start,
                         const std::vector<std::string>& declared, bool anyRoot, Martif& martif,
                         const EntrySink& sink, const ReadSettings& settings) {
  try {
    return readAll(stream, doc, start, declared, anyRoot, martif, sink, settings);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}
