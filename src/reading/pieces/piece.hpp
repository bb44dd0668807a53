#pragma once

// The pieces of a document as the input comes in, and what reading one came to: the state that
// the cutting of the input, the reading of a piece, the threads that read ahead and the join
// share, under one mutex where more than one thread looks.

#include "reading/events/open_elements.hpp"
#include "reading/input/input.hpp"
#include "reading/outcome/outcome.hpp"
#include "reading/pieces/byte_buffer.hpp"
#include "reading/pieces/entry_tags.hpp"
#include "reading/read_settings.hpp"
#include "termbase/entry_facts.hpp"
#include "termbase/row_store.hpp"
#include "termbase/termbase.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

// How a piece's own bytes end.
enum class PieceEnd : unsigned char {
  Open,     // still coming in
  AtPoint,  // at a split point: the next piece begins there, at a "<termEntry" look-alike
  Cut,      // where they had come to when no split point came for too long
  Document, // at the document's end
};

// What reading a piece, or reading on in one pass from one, came to.
struct ReadingResult {
  Martif martif; // the root's attributes and the entries read
  RowStore rows; // the entries' rows instead, once formed
  ReadOutcome outcome;
  EntryFacts facts;       // lines counted from the reading's first
  bool rootRead = false;  // the root's start tag was accepted
  bool rootEnded = false; // stopped at the root's end tag
  // Stopped at a split point, as a <termEntry> start tag in <body> with the elements open that
  // the pieces begin in: where the reader counted it (from its first line, lead included), and
  // those elements.
  bool reached = false;
  Position where;
  OpenElements open;
};

// A part of the document, from a split point (or the root, or a cut) to the next. Its reading
// ahead, by a thread or by the join, counts only once the reading before it has reached its
// first byte as a split point: the pieces are only a way to read a sound document sooner.
struct Piece {
  size_t index = 0;        // its place among the pieces, from 0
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
  ReadingResult reading;
};

// Whether piece is worth reading ahead: it begins at a split point and ends at the next or at
// the document's end. A piece that ends at a cut can vouch for nothing.
inline bool worthReading(const Piece& piece) {
  return piece.beginsAtPoint && (piece.end == PieceEnd::AtPoint || piece.end == PieceEnd::Document);
}

struct Pieces {
  Pieces(Input& in, const ReadSettings& how) : input(in), settings(how) {}
  Input& input;
  const ReadSettings& settings;
  const std::vector<std::string>* declared = nullptr;
  const EntrySink* sink = nullptr;
  EntryTagSearch search;
  size_t cutAt = 0;  // a piece with no split point grows to this many bytes, then is cut
  size_t tagCap = 0; // the bytes of a split point's tag a piece holds, at most
  size_t ahead = 1;  // pieces read ahead of the join, at most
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
  // The threads that read ahead wait on work: each piece that becomes theirs to read wakes
  // one of them, the end wakes all. The join waits on joined for the one piece it needs,
  // which wakes it alone when it is done.
  std::condition_variable work;
  std::condition_variable joined;
  std::deque<std::unique_ptr<Piece>> all;
  size_t dropped = 0;          // the index of all.front()
  size_t joinAt = 0;           // the piece the join has come to
  size_t waiting = 0;          // pieces before this are complete
  size_t offered = 0;          // pieces before this have been offered to the threads
  size_t joinWaits = SIZE_MAX; // the piece the join waits for, if it waits
  bool stop = false;           // the reading is over: threads end
};

inline Piece& pieceAt(Pieces& ps, size_t k) { return *ps.all[k - ps.dropped]; }

// Whether piece is read from the root's start tag, with no lead: the first piece, while the
// elements open at the split points are not known yet.
inline bool readsFromRoot(const Pieces& ps, const Piece& piece) {
  return piece.start == 0 && !ps.contextKnown;
}
inline size_t pieceCount(const Pieces& ps) { return ps.dropped + ps.all.size(); }

} // namespace tbx2glossary::detail
