#include "reading/pieces/piece_reading.hpp"

// Reading a piece ahead, as one pass would read it from its first byte, and reading on in one
// pass from a piece where the reading ahead cannot vouch for itself.

#include "reading/events/events.hpp"
#include "reading/expat/expat_reader.hpp"
#include "reading/fast/fast_reader.hpp"
#include "reading/fast/skim.hpp"
#include "reading/pieces/cutting.hpp"
#include "reading/stretch.hpp"
#include "text/utf8.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace tbx2glossary::detail {

// Forms the rows of the entries r holds, where the sink wants rows: on the thread that read
// them.
void formRows(const EntrySink& sink, ReadingResult& r) {
  std::vector<TermEntry>& entries = r.martif.MartifText.MartifBody.TermEntries;
  if (!sink.takeRows)
    return;
  // A piece's rows are a fifth of its bytes or less: blocks of a quarter MiB are mostly filled,
  // and then move into the sink's store as they are.
  r.rows.blockSize = std::size_t{256} << 10;
  for (TermEntry& entry : entries)
    takeRow(r.rows, entry);
  // The records go at once, room and all: a piece of tiny entries holds many times its rows.
  std::vector<TermEntry>().swap(entries);
}

namespace {

// Stops a piece's reading at its end: a reader that goes past a split point there, without
// taking it as one, cannot vouch for the piece after it.
bool stopPast(size_t) { return false; }

// Sets up a reading of pieces from a point (the first of points, offsets from the first byte of
// the piece there), led by lead; context: the elements open at every point, or null.
void beginReadingOfPieces(EventListener& listener, SplitWatch& watch, Pieces& ps, ReadingResult& r,
                          const std::vector<size_t>& points, std::string_view lead,
                          const OpenElements* context) {
  watch.points = &points;
  watch.next = 1;
  watch.base = -static_cast<std::int64_t>(lead.size());
  watch.context = context;
  beginReading(listener, r.martif, ps.settings, ps.declared);
  listener.watch = &watch;
}

// What a reading of pieces came to, but its outcome and rows.
void endReadingOfPieces(ReadingResult& r, SplitWatch& watch, const EventListener& listener) {
  r.reached = watch.reached;
  r.where = watch.where;
  r.open = std::move(watch.open);
  r.rootRead = listener.binding.rootRead;
  r.rootEnded = listener.binding.place == Place::Done;
  r.facts = listener.binding.facts;
}

} // namespace

// Reads piece ahead, as one pass would read it from its first byte if the reading before it
// came there at a split point: lead puts the reader there; context is what it must find open
// at the piece's end (null: any element may be open there, the reading then learns which).
void readAhead(Pieces& ps, Piece& piece, std::string_view lead, const OpenElements* context) {
  ReadingResult& r = piece.reading;
  try {
    std::vector<size_t> points{0};
    if (piece.end == PieceEnd::AtPoint)
      points.push_back(piece.own);
    SplitWatch watch;
    EventListener listener;
    beginReadingOfPieces(listener, watch, ps, r, points, lead, context);
    watch.passed = stopPast;
    watch.cancelled = &piece.cancelled;
    const std::string_view text = view(piece.bytes);
    listener.lines.doc = text;
    const auto tick = [&](size_t n) {
      countEntryLines(listener.lines, n);
      return !piece.cancelled.load(std::memory_order_relaxed);
    };
    r.outcome =
        readStretch(listener, lead, text, piece.end == PieceEnd::Document, ps.settings, tick);
    endReadingOfPieces(r, watch, listener);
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

namespace {

// The first bytes of the document from byte at of piece k's own on, for the words of a fault
// just before them: a message reads on from a fault a few characters.
std::string bytesFrom(Pieces& ps, size_t k, size_t at) {
  constexpr size_t enough = 64;
  std::string after;
  for (size_t m = k; after.size() < enough; ++m, at = 0) {
    const Piece& piece = awaitComplete(ps, m);
    const std::string_view own = view(piece.bytes).substr(0, piece.own);
    after += own.substr(std::min(at, own.size()), enough - after.size());
    if (piece.end == PieceEnd::Document)
      break;
  }
  return after;
}

// The bytes of a long start tag, gathered as its pieces come, each piece let go once copied:
// held once, grown in place where the system can.
struct TagBytes {
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> data;
  size_t size = 0;
  size_t capacity = 0;
};

void append(TagBytes& tag, std::string_view bytes) {
  if (tag.size + bytes.size() > tag.capacity) {
    // A tag as long as a piece is likely to be much longer: its first room is many pieces, which
    // the system maps apart from the other blocks (and grows without copying), and touches only
    // as it is filled.
    const size_t capacity =
        std::max(tag.size + bytes.size(), tag.capacity == 0 ? 64 * bytes.size() : 2 * tag.capacity);
    char* const grown = static_cast<char*>(std::realloc(tag.data.get(), capacity));
    if (!grown)
      throw std::bad_alloc();
    static_cast<void>(tag.data.release());
    tag.data.reset(grown);
    tag.capacity = capacity;
  }
  if (!bytes.empty())
    std::memcpy(tag.data.get() + tag.size, bytes.data(), bytes.size());
  tag.size += bytes.size();
}

std::string_view view(const TagBytes& tag) { return {tag.data.get(), tag.size}; }

// Where a part that the fast reader reads may end, short of the bytes whose reading the next
// part's may change: a CR (a LF may follow), a ']' (a "]]>" may begin), a character cut short,
// a reference whose ';' is not in it. A token cut short is the reader's to find.
size_t partEnd(std::string_view bytes) {
  size_t end = bytes.size();
  for (;;) {
    const size_t before = end;
    while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == ']'))
      --end;
    size_t first = end; // of the last character
    while (first > 0 && end - first < 4 &&
           isContinuationByte(static_cast<unsigned char>(bytes[first - 1])))
      --first;
    if (first > 0) {
      const unsigned char c = static_cast<unsigned char>(bytes[first - 1]);
      const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (end - (first - 1) < length)
        end = first - 1;
    }
    constexpr size_t longestReference = 16;
    const size_t near = end > longestReference ? end - longestReference : 0;
    const size_t amp = bytes.substr(near, end - near).rfind('&');
    if (amp != std::string_view::npos &&
        bytes.substr(near + amp, end - near - amp).find(';') == std::string_view::npos)
      end = near + amp;
    if (end == before)
      return end;
  }
}

// Hands the entries the reading on has completed to the sink, in document order, as rows where
// it wants rows: a reading on of many MB holds no records. Not while a field of the open entry
// is being filled, since the binding holds it by address and the open entry would move.
void handOver(const EntrySink& sink, Binding& b, RowStore& rows) {
  std::vector<TermEntry>& entries = b.martif->MartifText.MartifBody.TermEntries;
  const size_t complete = entries.size() - (b.inEntry ? 1 : 0);
  if (complete == 0 || (b.inEntry && b.place == Place::Field))
    return;
  const auto end = entries.begin() + static_cast<std::ptrdiff_t>(complete);
  if (sink.takeRows) {
    rows.blockSize = std::size_t{256} << 10;
    for (auto entry = entries.begin(); entry != end; ++entry)
      takeRow(rows, *entry);
    sink.takeRows(sink.context, rows);
  } else {
    std::vector<TermEntry> done(std::make_move_iterator(entries.begin()),
                                std::make_move_iterator(end));
    sink.take(sink.context, done);
  }
  entries.erase(entries.begin(), end);
}

// A reading on in one pass from a piece whose first byte the reading before it came to as a
// split point (or which begins at the root), piece after piece, as one pass reads: by the fast
// reader between tokens, by one expat parser where the fast reader is not sure, a token goes on
// for a piece or more, or the document ends. Each piece's bytes go once the reading is past
// them, so memory stays a few pieces however far it reads (and a token held whole).
struct ReadingOn {
  Pieces& ps;
  ReadingResult& into;
  std::uint64_t begin = 0; // the first piece's offset in the document: offsets count from it
  std::vector<size_t> points{0};
  std::vector<size_t> startsAt{}; // the piece that begins at each point
  SplitWatch watch{};
  EventListener listener{};
  ExpatReading expat{};
  // The start tags of the elements open where a parser went on from a point: its lead.
  std::string resumedLead{};
  // While expat holds a token unfinished, it scans it again from its start with each part fed:
  // parts are gathered until they are as long as it, so that a huge token costs linear time.
  std::string gathered{};
  // A long comment, processing instruction or start tag (as long as a piece or more) that expat
  // holds unfinished is read as one pass reads it instead: a comment or processing instruction
  // is read over by the skim, its pieces held meanwhile; a start tag is gathered whole, once
  // (tagTaken: the bytes of it expat has taken in), and read by the fast reader. A parser then
  // goes on after it, at the position after it (skimAt, where it began, and what the skim
  // counted), with the elements open there as its lead. Where the skim or the fast reader is
  // not sure, expat reads the bytes after all.
  size_t skimFrom = 16;
  Skim skim{};
  bool skimming = false;
  Position skimAt{};
  std::vector<size_t> held{};
  TagBytes tag{};
  size_t tagTaken = 0;
  // The fast reader reads the parts (carry, the bytes a part before left unread, then a piece's
  // own; joined), each up to where the next cannot change its reading; fastAt is where the next
  // part begins. Where it is not sure, or a token goes on for a piece or more, or the document
  // ends, a parser reads on from where it came to; once that parser holds no token unfinished
  // after a piece, the fast reader goes on.
  bool fastAllowed = false;
  bool fast = false;
  Position fastAt{};
  std::string carry{};
  std::string joined{};
};

// What is left to do with a piece's bytes after a step of the reading on: feed them to expat,
// go on to the next piece, or nothing (the reading on is over, as into.outcome says).
enum class Step : unsigned char { Feed, NextPiece, Over };

// The reading on is done with piece k, whose bytes go. The split point at its first byte, if
// the reading has not stopped there yet, is one it may no longer stop at: the join could not go
// on from a piece whose bytes are gone. It then reads on past it.
void leave(ReadingOn& r, size_t k) {
  SplitWatch& watch = r.watch;
  if (watch.next < r.startsAt.size() && r.startsAt[watch.next] == k)
    ++watch.next;
  passPiece(r.ps, pieceAt(r.ps, k));
}

Step over(ReadingOn& r, ReadOutcome outcome) {
  r.into.outcome = std::move(outcome);
  if (!r.into.outcome.ok())
    dropOpenEntry(r.listener);
  return Step::Over;
}

// Feeds part to expat, whose bytes run up to byte at of piece k's own; false when the reading
// on is over.
bool feed(ReadingOn& r, std::string_view part, bool final, size_t k, size_t at) {
  ReadOutcome outcome = feedExpat(*r.expat, part, final);
  if (outcome.ended == Ended::failed && !final)
    outcome = expatFailure(*r.expat, part, bytesFrom(r.ps, k, at));
  r.into.outcome = outcome;
  if (!outcome.ok() || r.listener.stopped || final) {
    over(r, std::move(outcome));
    return false;
  }
  return true;
}

// A parser goes on from the point at offset that the reading came to, standing at position
// after; false when memory runs out.
bool resume(ReadingOn& r, Position after, std::uint64_t offset) {
  r.expat.reset();
  r.resumedLead = startTagsOf(r.listener.open);
  r.expat = resumeExpat(r.listener, r.resumedLead, r.ps.settings.chunks, after);
  r.watch.base =
      static_cast<std::int64_t>(offset) - static_cast<std::int64_t>(r.resumedLead.size());
  return static_cast<bool>(r.expat);
}

// The fast reader takes over from expat where it may.
void toFast(ReadingOn& r) {
  if (!r.fastAllowed || r.skimming || !r.gathered.empty() || !expatBetweenTokens(*r.expat))
    return;
  r.fastAt = expatPosition(*r.expat);
  r.expat.reset();
  r.fast = true;
}

// The fast reader reads the part that text (piece k's own bytes) ends; where a parser is to
// read on, text becomes what it is to read.
Step readFastOn(ReadingOn& r, size_t k, std::string_view& text) {
  const Piece& piece = pieceAt(r.ps, k);
  const bool plain = r.ps.settings.probes.plainScan;
  r.joined.assign(r.carry);
  r.joined.append(text);
  r.carry.clear();
  const std::string_view joined = r.joined;
  const std::uint64_t joinedAt = piece.start - r.begin - (joined.size() - text.size());
  // The document's last bytes too: where it ends in a CR, expat tells where as it counts.
  const size_t cut = partEnd(joined);
  r.watch.base = static_cast<std::int64_t>(joinedAt);
  const FastReading fast = readFastPart(r.listener, joined.substr(0, cut), r.fastAt, plain);
  if (fast.finished && (!fast.outcome.ok() || r.listener.stopped))
    return over(r, fast.outcome);
  const size_t from = fast.finished ? cut : fast.read;
  const Position at = positionAfter(r.fastAt, joined.substr(0, from), plain);
  // What is left is carried on to the next part: bytes the part may not end in, or a token it
  // cuts short, unless it is long.
  const bool cutShort = fast.finished || joined.find('>', from) == std::string_view::npos;
  if (piece.end != PieceEnd::Document && cutShort && joined.size() - from < r.skimFrom) {
    r.fastAt = at;
    r.carry.assign(joined.substr(from));
    handOver(*r.ps.sink, r.listener.binding, r.into.rows);
    leave(r, k);
    return Step::NextPiece;
  }
  if (!resume(r, at, joinedAt + from))
    return over(r, outOfMemory());
  r.fast = false;
  text = joined.substr(from);
  return Step::Feed;
}

// Whether expat holds a long token unfinished that the skim takes.
void startSkimming(ReadingOn& r) {
  if (r.skimming || !r.gathered.empty() || expatPending(*r.expat) < r.skimFrom)
    return;
  const std::string_view token = expatPendingToken(*r.expat);
  r.skimming = !token.empty() && startSkim(r.skim, token, r.ps.settings.probes.plainScan);
  r.skimAt = expatPosition(*r.expat);
  if (!r.skimming || r.skim.kind != SkimKind::StartTag)
    return;
  // A start tag is the fast reader's to read, but where expat alone is asked for.
  r.skimming = r.fastAllowed;
  if (r.skimming) {
    append(r.tag, token);
    r.tagTaken = token.size();
  }
}

// The long start tag, ended at byte at of piece k (SkimEnd::Done) or not (the skim is not sure
// of it, or the document ends in it): the fast reader reads it whole, as one pass would, or the
// parser that holds its start reads it after all. read: a parser is to go on after it.
Step readTag(ReadingOn& r, size_t k, SkimEnd end, size_t at, std::string_view& text, bool& read,
             bool& direct) {
  const Piece& piece = pieceAt(r.ps, k);
  read = false;
  if (end == SkimEnd::Done) {
    append(r.tag, text.substr(0, at));
    const std::int64_t baseBefore = r.watch.base;
    const auto whereBefore = r.listener.where;
    r.watch.base = static_cast<std::int64_t>(piece.start + at - r.begin - r.tag.size);
    const FastReading fast =
        readFastPart(r.listener, view(r.tag), r.skimAt, r.ps.settings.probes.plainScan);
    if (fast.finished && (!fast.outcome.ok() || r.listener.stopped))
      return over(r, fast.outcome);
    read = fast.finished;
    if (!read) {
      r.watch.base = baseBefore;
      r.listener.where = whereBefore;
    }
  }
  if (!read && !feed(r, view(r.tag).substr(r.tagTaken), false, k, end == SkimEnd::Done ? at : 0))
    return Step::Over;
  r.tag = TagBytes();
  if (end == SkimEnd::Done && !read)
    text = text.substr(at);
  // A fault in the tag is in this piece: expat finds it at once.
  direct = end == SkimEnd::NotSure;
  return Step::Feed;
}

// The skim reads text, piece k's own bytes, on; where a parser goes on after the token it read,
// text becomes what it is to read. direct: what expat is to read holds a fault, not to gather.
Step skimOn(ReadingOn& r, size_t k, std::string_view& text, bool& direct) {
  const Piece& piece = pieceAt(r.ps, k);
  const bool isTag = r.skim.kind == SkimKind::StartTag;
  size_t at = 0;
  const SkimEnd end = skimPart(r.skim, text, at);
  if (end == SkimEnd::More && piece.end != PieceEnd::Document) {
    if (isTag) {
      append(r.tag, text);
      leave(r, k);
    } else {
      r.held.push_back(k);
    }
    return Step::NextPiece;
  }
  r.skimming = false;
  for (const size_t h : r.held) {
    if (end != SkimEnd::Done)
      r.gathered += view(pieceAt(r.ps, h).bytes).substr(0, pieceAt(r.ps, h).own);
    leave(r, h);
  }
  r.held.clear();
  bool read = end == SkimEnd::Done;
  if (isTag && readTag(r, k, end, at, text, read, direct) == Step::Over)
    return Step::Over;
  if (!read)
    return Step::Feed;
  const Skim& s = r.skim;
  const Position after = s.lineEnds == 0
                             ? Position{r.skimAt.line, r.skimAt.column + s.lastLineCharacters}
                             : Position{r.skimAt.line + s.lineEnds, s.lastLineCharacters + 1};
  if (!resume(r, after, piece.start + at - r.begin))
    return over(r, outOfMemory());
  text = text.substr(at);
  return Step::Feed;
}

// Gathers text, piece k's own bytes, while expat holds a token unfinished longer than it.
Step gather(ReadingOn& r, size_t k, bool direct, std::string_view& text) {
  const bool final = pieceAt(r.ps, k).end == PieceEnd::Document;
  if (r.gathered.empty() && (final || direct || expatPending(*r.expat) <= text.size()))
    return Step::Feed;
  r.gathered += text;
  if (!final && r.gathered.size() < expatPending(*r.expat)) {
    leave(r, k);
    return Step::NextPiece;
  }
  text = r.gathered;
  return Step::Feed;
}

} // namespace

// Reads on in one pass from piece i (ReadingOn) until the reading stops at a split point where
// a piece begins, fails, or comes to the root's end tag or the document's end. next gets the
// piece that begins at the split point it stopped at.
void readOn(Pieces& ps, size_t i, ReadingResult& into, size_t& next) {
  ReadingOn r{ps, into};
  const bool atRoot = readsFromRoot(ps, pieceAt(ps, i));
  const std::string_view lead = atRoot ? std::string_view() : std::string_view(ps.lead);
  r.begin = pieceAt(ps, i).start;
  r.startsAt.push_back(i);
  EventListener& listener = r.listener;
  beginReadingOfPieces(listener, r.watch, ps, into, r.points, lead, atRoot ? nullptr : &ps.context);
  // Read in parts, which go: an entry's line is taken from the reader at its start tag.
  listener.lines.askReader = true;
  r.skimFrom = std::max<size_t>(ps.settings.pieceSize, 16);
  r.fastAllowed = ps.settings.probes.reader != Reader::ExpatOnly;
  r.expat = startExpat(listener, lead, ps.settings.chunks);
  if (!r.expat) {
    into.outcome = outOfMemory();
    return;
  }
  toFast(r);
  for (size_t k = i;; ++k) {
    const Piece& piece = awaitComplete(ps, k);
    if (piece.end == PieceEnd::AtPoint) {
      r.points.push_back(static_cast<size_t>(piece.start + piece.own - r.begin));
      r.startsAt.push_back(k + 1);
    }
    std::string_view text = view(piece.bytes).substr(0, piece.own);
    bool direct = false;
    Step step = r.fast ? readFastOn(r, k, text) : Step::Feed;
    if (step == Step::Feed)
      startSkimming(r);
    if (step == Step::Feed && r.skimming)
      step = skimOn(r, k, text, direct);
    if (step == Step::Feed)
      step = gather(r, k, direct, text);
    if (step == Step::NextPiece)
      continue;
    if (step == Step::Over || !feed(r, text, piece.end == PieceEnd::Document, k + 1, 0))
      break;
    r.gathered.clear();
    handOver(*ps.sink, listener.binding, into.rows);
    leave(r, k);
    toFast(r);
  }
  r.expat.reset();
  if (r.watch.reached)
    next = r.startsAt[r.watch.reachedAt];
  endReadingOfPieces(into, r.watch, listener);
}

} // namespace tbx2glossary::detail
