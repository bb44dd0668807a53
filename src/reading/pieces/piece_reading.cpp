#include "reading/pieces/piece.hpp"

// Reading a piece ahead, as one pass would read it from its first byte, and reading on in one
// pass from a piece where the reading ahead cannot vouch for itself.

#include "reading/events/events.hpp"
#include "reading/expat/expat_reader.hpp"
#include "reading/fast/fast_reader.hpp"
#include "reading/fast/skim.hpp"
#include "reading/stretch.hpp"
#include "text/utf8.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

// Forms the rows of the entries r holds, where the sink wants rows: on the thread that read
// them.
void formRows(const EntrySink& sink, StretchReading& r) {
  std::vector<TermEntry>& entries = r.martif.MartifText.MartifBody.TermEntries;
  if (!sink.takeRows)
    return;
  // A piece's rows are a fifth of its bytes or less: blocks of a quarter MiB are mostly filled,
  // and then move into the sink's store as they are.
  r.rows.blockSize = std::size_t{256} << 10;
  for (const TermEntry& entry : entries)
    addRow(r.rows, entry);
  // The records go at once, room and all: a piece of tiny entries holds many times its rows.
  std::vector<TermEntry>().swap(entries);
}

namespace {

// Stops a piece's reading at its end: a reader that goes past a split point there, without
// taking it as one, cannot vouch for the piece after it.
bool stopPast(size_t) { return false; }

} // namespace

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
    e.binding.choice = &ps.settings.choice;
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

// Reads on in one pass from piece i, whose first byte the reading before it came to as a split
// point (or which begins at the root): one expat parser is given the lead, then the own bytes of
// piece i and of each piece after it, until it stops at a split point where a piece begins,
// fails, or comes to the root's end tag or the document's end. next gets the piece that begins
// at the split point it stopped at. Each piece's bytes go once the parser is past them, so
// memory stays a few pieces however far it reads (and a token expat holds unfinished).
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
      addRow(rows, *entry);
    sink.takeRows(sink.context, rows);
  } else {
    std::vector<TermEntry> done(std::make_move_iterator(entries.begin()),
                                std::make_move_iterator(end));
    sink.take(sink.context, done);
  }
  entries.erase(entries.begin(), end);
}

} // namespace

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
  e.binding.choice = &ps.settings.choice;
  e.watch = &watch;
  e.declared = ps.declared;
  // Read in parts, which go: an entry's line is taken from expat at its start tag.
  e.lines.askReader = true;
  ExpatReading expat = startExpat(e, lead, ps.settings.chunks);
  if (!expat) {
    into.outcome = outOfMemory();
    return;
  }
  // While expat holds a token unfinished, it scans it again from its start with each part fed:
  // parts are gathered until they are as long as it, so that a huge token costs linear time.
  std::string gathered;
  // A long comment, processing instruction or start tag (as long as a piece or more) that expat
  // holds unfinished is read as one pass reads it instead: a comment or processing instruction
  // is read over by the skim, its pieces held meanwhile; a start tag is gathered whole, once, and
  // read by the fast reader. A parser then goes on after it, at the position after it (skimAt,
  // where it began, and what the skim counted), with the elements open there as its lead. Where
  // the skim or the fast reader is not sure, expat reads the bytes after all.
  Skim skim;
  bool skimming = false;
  Position skimAt;
  std::vector<size_t> held;
  TagBytes tag;
  size_t tagTaken = 0; // the bytes of the tag expat has taken in
  std::string resumedLead;
  const size_t skimFrom = std::max<size_t>(ps.settings.pieceSize, 16);
  // The parser is done with piece k, whose bytes go. The split point at its first byte, if the
  // parser has not stopped there yet, is one it may no longer stop at: the join could not go on
  // from a piece whose bytes are gone. It then reads on past it.
  const auto leave = [&](size_t k, Piece& piece) {
    if (watch.next < startsAt.size() && startsAt[watch.next] == k)
      ++watch.next;
    passPiece(ps, piece);
  };
  // Feeds part, whose bytes run up to byte at of piece k's own; false when the reading on is
  // over, as into.outcome says.
  const auto feed = [&](std::string_view part, bool final, size_t k, size_t at) {
    into.outcome = feedExpat(*expat, part, final);
    if (into.outcome.ended == Ended::failed && !final)
      into.outcome = expatFailure(*expat, part, bytesFrom(ps, k, at));
    if (!into.outcome.ok())
      dropOpenEntry(e);
    return into.outcome.ok() && !e.stopped && !final;
  };
  // A parser goes on from the point at offset (from begin) that the reading came to, standing
  // at position after.
  const auto resume = [&](Position after, std::uint64_t offset) {
    expat.reset();
    resumedLead = startTagsOf(e.open);
    expat = resumeExpat(e, resumedLead, ps.settings.chunks, after);
    watch.base = static_cast<std::int64_t>(offset) - static_cast<std::int64_t>(resumedLead.size());
    return static_cast<bool>(expat);
  };
  // Between tokens the fast reader takes over from expat, as in one pass: it reads the parts
  // (carry, the bytes a part before left unread, then a piece's own), each up to where the next
  // cannot change its reading; fastAt is where the next part begins. Where it is not sure, or a
  // token goes on for a piece or more, or the document ends, a parser reads on from where it
  // came to; once that parser holds no token unfinished after a piece, the fast reader goes on.
  const bool fastAllowed = ps.settings.reader != Reader::ExpatOnly;
  bool fast = false;
  Position fastAt;
  std::string carry;
  std::string joined;
  const auto toFast = [&] {
    if (!fastAllowed || skimming || !gathered.empty() || !expatBetweenTokens(*expat))
      return;
    fastAt = expatPosition(*expat);
    expat.reset();
    fast = true;
  };
  toFast();
  for (size_t k = i;; ++k) {
    Piece& piece = awaitComplete(ps, k);
    if (piece.end == PieceEnd::AtPoint) {
      points.push_back(static_cast<size_t>(piece.start + piece.own - begin));
      startsAt.push_back(k + 1);
    }
    const bool final = piece.end == PieceEnd::Document;
    std::string_view text = view(piece.bytes).substr(0, piece.own);
    bool direct = false;
    if (fast) {
      joined.assign(carry);
      joined.append(text);
      carry.clear();
      const std::uint64_t joinedAt = piece.start - begin - (joined.size() - text.size());
      // The document's last bytes too: where it ends in a CR, expat tells where as it counts.
      const size_t cut = partEnd(joined);
      watch.base = static_cast<std::int64_t>(joinedAt);
      const FastReading own =
          readFastPart(e, std::string_view(joined).substr(0, cut), fastAt, ps.settings.plainScan);
      if (own.finished && (!own.outcome.ok() || e.stopped)) {
        into.outcome = own.outcome;
        if (!into.outcome.ok())
          dropOpenEntry(e);
        break;
      }
      const size_t from = own.finished ? cut : own.read;
      const Position at =
          positionAfter(fastAt, std::string_view(joined).substr(0, from), ps.settings.plainScan);
      // What is left is carried on to the next part: bytes the part may not end in, or a token
      // it cuts short, unless it is long.
      const bool cutShort = own.finished || joined.find('>', from) == std::string::npos;
      if (!final && cutShort && joined.size() - from < skimFrom) {
        fastAt = at;
        carry.assign(joined, from);
        handOver(*ps.sink, e.binding, into.rows);
        leave(k, piece);
        continue;
      }
      if (!resume(at, joinedAt + from)) {
        into.outcome = outOfMemory();
        break;
      }
      fast = false;
      text = std::string_view(joined).substr(from);
    }
    if (!skimming && gathered.empty() && expatPending(*expat) >= skimFrom) {
      const std::string_view token = expatPendingToken(*expat);
      skimming = !token.empty() && startSkim(skim, token, ps.settings.plainScan);
      skimAt = expatPosition(*expat);
      // A start tag is the fast reader's to read, but where expat alone is asked for.
      if (skimming && skim.kind == SkimKind::StartTag && ps.settings.reader == Reader::ExpatOnly)
        skimming = false;
      if (skimming && skim.kind == SkimKind::StartTag) {
        append(tag, token);
        tagTaken = token.size();
      }
    }
    if (skimming) {
      const bool isTag = skim.kind == SkimKind::StartTag;
      size_t at = 0;
      const SkimEnd end = skimPart(skim, text, at);
      if (end == SkimEnd::More && !final) {
        if (isTag) {
          append(tag, text);
          leave(k, piece);
        } else {
          held.push_back(k);
        }
        continue;
      }
      skimming = false;
      for (const size_t h : held) {
        if (end != SkimEnd::Done)
          gathered += view(pieceAt(ps, h).bytes).substr(0, pieceAt(ps, h).own);
        leave(h, pieceAt(ps, h));
      }
      held.clear();
      bool read = end == SkimEnd::Done;
      if (isTag) {
        // The fast reader reads the tag whole, as one pass would; where it is not sure, or the
        // skim is (a '<' in the tag, or the document ends in it), the parser that holds the
        // tag's start reads it after all.
        if (read) {
          append(tag, text.substr(0, at));
          const std::int64_t baseBefore = watch.base;
          const auto whereBefore = e.where;
          watch.base = static_cast<std::int64_t>(piece.start + at - begin - tag.size);
          const FastReading own = readFastPart(e, view(tag), skimAt, ps.settings.plainScan);
          if (own.finished && (!own.outcome.ok() || e.stopped)) {
            into.outcome = own.outcome;
            if (!into.outcome.ok())
              dropOpenEntry(e);
            break;
          }
          read = own.finished;
          if (!read) {
            watch.base = baseBefore;
            e.where = whereBefore;
          }
        }
        if (!read && !feed(view(tag).substr(tagTaken), false, k, end == SkimEnd::Done ? at : 0))
          break;
        tag = TagBytes();
        if (end == SkimEnd::Done && !read)
          text = text.substr(at);
        // A fault in the tag is in this piece: expat finds it at once.
        direct = end == SkimEnd::NotSure;
      }
      if (read) {
        const Position after =
            skim.lineEnds == 0 ? Position{skimAt.line, skimAt.column + skim.lastLineCharacters}
                               : Position{skimAt.line + skim.lineEnds, skim.lastLineCharacters + 1};
        if (!resume(after, piece.start + at - begin)) {
          into.outcome = outOfMemory();
          break;
        }
        text = text.substr(at);
      }
    }
    if (!gathered.empty() || (!final && !direct && expatPending(*expat) > text.size())) {
      gathered += text;
      if (!final && gathered.size() < expatPending(*expat)) {
        leave(k, piece);
        continue;
      }
      text = gathered;
    }
    if (!feed(text, final, k + 1, 0))
      break;
    gathered.clear();
    handOver(*ps.sink, e.binding, into.rows);
    leave(k, piece);
    toFast();
  }
  expat.reset();
  into.reached = watch.reached;
  into.where = watch.where;
  into.open = std::move(watch.open);
  if (watch.reached)
    next = startsAt[watch.reachedAt];
  into.rootRead = e.binding.rootRead;
  into.rootEnded = e.binding.place == Place::Done;
  into.facts = e.binding.facts;
}
