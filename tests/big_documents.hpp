#pragma once

// Term bases of many megabytes (or of a few KB, for pieces of a few bytes), made from a seed,
// in the shapes a reading in pieces has to get right: long texts of millions of short lines
// with every kind of line end, look-alikes of entry start tags where no entry begins and real
// entries where none is read, huge tokens spanning several pieces, prefixed entries and second
// bodies, and faults and cuts beside the entry tags at which pieces begin.
//
// The same seed gives the same bytes with every standard library: the numbers come from the
// raw output of std::mt19937_64, which the standard fixes, never from its distributions, which
// it leaves to each library.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace big_documents {

// Numbers from a seed, taken from the engine's raw output.
class Dice {
public:
  explicit Dice(std::uint64_t seed) : engine(seed) {}
  // In [0, n), 0 when n is 0. The remainder's bias is far below anything that matters here.
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : engine() % n; }
  std::uint64_t between(std::uint64_t least, std::uint64_t most) {
    return most <= least ? least : least + below(most - least + 1);
  }
  bool percent(std::uint64_t p) { return below(100) < p; }
  // Between least and most, each power of two in between as likely as the next: a size drawn
  // so is as often a few bytes as a few megabytes.
  std::uint64_t spread(std::uint64_t least, std::uint64_t most);
  template <typename T, std::size_t n> const T& pick(const T (&items)[n]) {
    return items[below(n)];
  }

private:
  std::mt19937_64 engine;
};

// The kinds of documents made: each leans on some of the shapes, and "mixed" takes them all.
enum class Family : unsigned char {
  // Texts of millions of short lines (LF, CR LF, lone CR) in terms, notes, definitions,
  // comments, PIs, CDATA, attribute values and skipped elements.
  Lines,
  // "<termEntry" and "<x:termEntry" in comments, CDATA, PIs, attribute values and texts, names
  // that begin like it, and real termEntry elements deeper in the tree, in a second body and
  // after the body.
  LookAlikes,
  // Huge terms, comments, PIs, CDATA, attribute values, entry start tags and headers.
  HugeTokens,
  // Entries with namespace prefixes (some longer than a tag is looked at), second bodies,
  // text between the entries.
  Prefixes,
  // Entries as term bases hold them, many of them: language sets, definitions, terms and
  // their notes, UTF-8 text, references, CDATA.
  Realistic,
  // All of the above.
  Mixed,
  // A mixed document with one fault, most often just before or after an entry tag where a
  // piece begins.
  Faults,
  // A mixed document cut short, most often in or beside an entry tag where a piece begins,
  // else anywhere.
  Truncated,
};

inline constexpr Family families[] = {Family::Lines,    Family::LookAlikes, Family::HugeTokens,
                                      Family::Prefixes, Family::Realistic,  Family::Mixed,
                                      Family::Faults,   Family::Truncated};

// The family's name, in lower case: "lines", "lookalikes", ...
const char* nameOf(Family family);

struct DocumentPlan {
  Family family = Family::Mixed;
  std::uint64_t seed = 0;
  // Bytes the document comes to, about (a cut one ends earlier).
  std::size_t size = 0;
  // The pieces it will be read in, about: faults and cuts go beside the entry tags that come
  // after each such stretch, where pieces begin. 0 for pieces of a few bytes or KB, which
  // begin at about every entry tag.
  std::size_t pieceSize = 0;
};

// The document the plan describes: the same bytes for the same plan.
std::string makeDocument(const DocumentPlan& plan);

// "lines, seed 7, 5242880 bytes": what it takes to make the document again.
std::string describe(const DocumentPlan& plan);

} // namespace big_documents
