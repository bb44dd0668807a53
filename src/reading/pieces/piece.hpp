#pragma once

// The pieces of a document as the input comes in, and what reading one came to: shared by the
// cutting of the input into pieces (cutting.cpp), the reading of a piece and the reading on in
// one pass from one (piece_reading.cpp), and the join (join.cpp).

#include "reading/events/open_elements.hpp"
#include "reading/input/input.hpp"
#include "reading/outcome/outcome.hpp"
#include "reading/pieces/entry_tags.hpp"
#include "reading/read_settings.hpp"
#include "termbase/entry_facts.hpp"
#include "termbase/row_store.hpp"
#include "termbase/termbase.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A piece's bytes: a buffer that the input is pulled straight into, used again for later
// pieces once its own is dropped.
struct Bytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  size_t capacity = 0;
};

inline std::string_view view(const Bytes& b, size_t from = 0) {
  return {b.data.get() + from, b.size - from};
}

// Makes room for at least n bytes, keeping those held.
inline void reserve(Bytes& b, size_t n) {
  if (n <= b.capacity)
    return;
  const size_t capacity = std::max(n, 2 * b.capacity);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (b.size > 0)
    std::memcpy(data.get(), b.data.get(), b.size);
  b.data = std::move(data);
  b.capacity = capacity;
}

inline void append(Bytes& b, std::string_view bytes) {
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

// A stretch of the document, from a split point (or the root, or a cut) to the next. Its reading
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
  StretchReading reading;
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
inline size_t pieceCount(const Pieces& ps) { return ps.dropped + ps.all.size(); }

// The cutting of the input into pieces (cutting.cpp).

// A new piece at the end, from offset start, with room for all a piece may hold.
Piece& newPiece(Pieces& ps, std::uint64_t start, bool beginsAtPoint);

// The last piece has taken in fresh bytes, from offset from of its own (the mutex is held).
void takeIn(Pieces& ps, size_t from);

// Pulls the input's next bytes into the last piece; on the calling thread only.
void pump(Pieces& ps);

// Brings piece k to complete, pulling the input as needed; on the calling thread only.
Piece& awaitComplete(Pieces& ps, size_t k);

// Counts the pieces that have become readable ahead since the last count (complete, within the
// join's window, once the context is known), each once; the mutex is held. wakeReaders then
// wakes one thread for each, with the mutex released.
size_t newlyReadable(Pieces& ps);
void wakeReaders(Pieces& ps, size_t readable);

// Takes back the buffer of a piece whose bytes are no longer wanted (the mutex is held).
void giveSpare(Pieces& ps, Bytes& bytes);

// The reading is past piece: its reading ahead is not wanted, and its bytes go unless a thread
// still reads them.
void passPiece(Pieces& ps, Piece& piece);

// The reading of a piece, and the reading on in one pass (piece_reading.cpp).

// Reads piece ahead from its first byte, as one pass would if the reading before it came there
// at a split point: lead puts the reader there; context is what it must find open at the
// piece's end (null: any element, learnt there).
void readAhead(Pieces& ps, Piece& piece, std::string_view lead, const OpenElements* context);

// Whether the reading ahead of piece can be taken as one pass's.
bool vouches(const Piece& piece);

// Forms the rows of the entries r holds, where the sink wants rows.
void formRows(const EntrySink& sink, StretchReading& r);

// Reads on in one pass from piece i, whose first byte the reading came to as a split point (or
// the root's); next gets the piece that begins at the split point it stopped at.
void readOn(Pieces& ps, size_t i, StretchReading& into, size_t& next);
