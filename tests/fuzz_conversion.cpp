// libFuzzer target for the whole conversion in memory: bytes in, readMartif, the glossary rows
// and the outcome. Besides what the sanitizers catch, it aborts when
//  - an outcome is malformed: ok with a position or message, or a failure without a short
//    one-line message in UTF-8 or with a position outside the input;
//  - a row holds bytes that are not UTF-8 or a character that XML does not allow;
//  - reading a prefix of the input keeps anything but a prefix of the entries read from the
//    whole input;
//  - an entry is kept before its end tag is complete: the shortest prefix that keeps the k-th
//    entry must end with a termEntry end tag (or empty-element tag), reading it must fail
//    only at its very end, where the document is cut short, and closing the elements the
//    failures name must make it read without failure, with exactly those k entries;
//  - reading it in pieces on 2 or 4 threads gives another tree, outcome or facts than one pass
//    (the pieces made small, so that small inputs split too), under a choice of what the rows
//    take that the input's size picks, or looks again at input it gave back as parsed
//    (overwritten as soon as it is);
//  - on success, the shortest prefix that reads without failure does not end with the root's
//    end tag, or bytes appended after that tag change the rows or the outcome;
//  - the fast reader, alone, finishes where expat's reading fails, or finishes with
//    another tree, outcome or facts than expat's, in one pass or in pieces; its plain scans and
//    its vector scans differ, on the input or in what they read from it; or the program's
//    reading (ours, then expat where ours is not sure) differs from expat's alone.

#include "reading/fast/byte_scan_plain.hpp"
#include "reading/fast/vector_scan.hpp"
#include "reading/reading.hpp"
#include "termbase/glossary.hpp"
#include "tree_dump.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

struct Conversion {
  ReadOutcome outcome;
  std::vector<std::string> rows;
};

void require(bool condition, const char* what, std::string_view input) {
  if (condition)
    return;
  std::fprintf(stderr, "fuzz_conversion: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

// Converts a copy of bytes of exactly its size, so that a read past the end is caught.
Conversion convert(std::string_view bytes) {
  const std::unique_ptr<char[]> copy(new char[bytes.size()]);
  if (!bytes.empty())
    std::memcpy(copy.get(), bytes.data(), bytes.size());
  Martif martif;
  Conversion c;
  c.outcome = readMartif(std::string_view(copy.get(), bytes.size()), martif);
  for (const TermEntry& entry : martif.MartifText.MartifBody.TermEntries)
    appendRow(c.rows.emplace_back(), entry);
  return c;
}

// The code point of the UTF-8 sequence at text[i], advancing i past it; -1 when the bytes
// there are not UTF-8.
long decode(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) -> unsigned {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
  };
  const unsigned c = byte(i);
  size_t n;
  unsigned long cp;
  if (c < 0x80)
    n = 0, cp = c;
  else if (c >= 0xC2 && c <= 0xDF)
    n = 1, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 2, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 3, cp = c & 0x07;
  else
    return -1;
  for (size_t k = 1; k <= n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80)
      return -1;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  static constexpr unsigned long least[] = {0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return -1;
  i += n + 1;
  return static_cast<long>(cp);
}

bool xmlChar(long cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool onlyXmlChars(std::string_view text) {
  for (size_t i = 0; i < text.size();)
    if (!xmlChar(decode(text, i)))
      return false;
  return true;
}

// The position just past the last byte of text, counted as the reader counts, and the
// longest line in bytes, which bounds every column.
Position endOf(std::string_view text, size_t* longest = nullptr) {
  if (longest) {
    *longest = 0;
    for (size_t begin = 0, end; begin <= text.size(); begin = end + 1) {
      end = std::min(text.find_first_of("\r\n", begin), text.size());
      *longest = std::max(*longest, end - begin);
    }
  }
  return positionAt(text, text.size());
}

void checkOutcome(const Conversion& c, std::string_view input) {
  const ReadOutcome& o = c.outcome;
  const std::string message = outcomeWords(o);
  if (o.ok()) {
    require(o.line == 0 && o.column == 0 && message.empty() && o.fault == Fault{},
            "ok with a position or message", input);
  } else {
    require(!message.empty() && message.size() < 300 && onlyXmlChars(message) &&
                message.find_first_of("\t\r\n") == std::string::npos,
            "failure without a short one-line message in UTF-8", input);
    size_t longest = 0;
    const Position end = endOf(input, &longest);
    require(o.line >= 1 && o.line <= end.line && o.column >= 1 && o.column <= longest + 1,
            "failure position outside the input", input);
  }
  for (const std::string& row : c.rows)
    require(onlyXmlChars(row), "a row holds a character XML does not allow, or not UTF-8", input);
}

bool isPrefixOf(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Whether text ends with an end tag or empty-element tag whose local name is local.
bool endsWithTagOf(std::string_view text, std::string_view local) {
  if (text.empty() || text.back() != '>')
    return false;
  // Attribute values hold no '<', so the last one opens the tag.
  const size_t open = text.rfind('<');
  if (open == std::string_view::npos || open + 2 > text.size() - 1)
    return false;
  std::string_view tag = text.substr(open + 1, text.size() - open - 2);
  const bool endTag = tag.front() == '/';
  const bool emptyTag = tag.back() == '/';
  if (endTag == emptyTag)
    return false;
  if (endTag)
    tag.remove_prefix(1);
  const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
  const size_t colon = name.rfind(':');
  return (colon == std::string_view::npos ? name : name.substr(colon + 1)) == local;
}

// The shortest prefix length of input for which holds(convert(prefix)), given that it holds
// for the whole input and, once it holds, for every longer prefix. Each conversion is checked
// and must keep a prefix of whole's entries.
template <typename Holds>
size_t shortestPrefix(std::string_view input, const Conversion& whole, Holds holds) {
  size_t lo = 0, hi = input.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const std::string_view prefix = input.substr(0, mid);
    const Conversion c = convert(prefix);
    checkOutcome(c, prefix);
    require(isPrefixOf(c.rows, whole.rows), "a prefix of the input changes the rows", prefix);
    if (holds(c))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// The k-th entry (1-based) is kept once its end tag is complete, and not before.
void checkEntryEnd(std::string_view input, const Conversion& whole, size_t k) {
  const size_t cut =
      shortestPrefix(input, whole, [k](const Conversion& c) { return c.rows.size() >= k; });
  const std::string_view prefix = input.substr(0, cut);
  require(endsWithTagOf(prefix, "termEntry"), "an entry is kept before its end tag is complete",
          input);
  // Cut right after the entry, the document ends early: there, and nowhere before.
  const Conversion c = convert(prefix);
  const Position end = endOf(prefix);
  require(!c.outcome.ok() && c.outcome.line == end.line && c.outcome.column == end.column,
          "an entry is kept though reading fails before its end", input);
  // Closed there with the end tags the failures name (of body, text and the root, the
  // elements an entry is read in), the document reads without failure and keeps exactly the
  // first k entries.
  constexpr std::string_view endsBefore = "the document ends before the end tag </";
  std::string closed(prefix);
  for (int open = 0; open < 3; ++open) {
    const std::string message = outcomeWords(convert(closed).outcome);
    require(message.starts_with(endsBefore) && message.ends_with(">"),
            "cut after an entry, the failure does not name the open element", input);
    if (message.ends_with("...>"))
      return; // a long name, shortened
    closed += "</" + message.substr(endsBefore.size());
  }
  const Conversion done = convert(closed);
  require(done.outcome.ok() && isPrefixOf(done.rows, whole.rows) && done.rows.size() == k,
          "closed after an entry, the document does not read", input);
}

// Bytes after the root's end tag are never read.
void checkRootEnd(std::string_view input, const Conversion& whole) {
  const size_t cut =
      shortestPrefix(input, whole, [](const Conversion& c) { return c.outcome.ok(); });
  const std::string_view prefix = input.substr(0, cut);
  require(endsWithTagOf(prefix, "martif"), "reading succeeds before the root's end tag", input);
  static constexpr char junk[] = "\xFF\xFE<\0&undefined;]]></martif></x><";
  const std::string reversed(input.rbegin(), input.rend());
  const std::string tails[] = {
      std::string(input),
      reversed,
      std::string(junk, sizeof junk - 1),
      "\x80",
  };
  for (const std::string& tail : tails) {
    const std::string extended = std::string(prefix) + tail;
    const Conversion c = convert(extended);
    require(c.outcome.ok() && c.rows == whole.rows, "bytes after the root's end tag are read",
            extended);
  }
}

// A choice of what the rows take, picked by n: each of the reading's choices, on or off in
// turn.
RowChoice choiceFor(size_t n) {
  RowChoice choice;
  choice.term = n % 3 == 1   ? TermChoice::First
                : n % 3 == 2 ? TermChoice::Preferred
                             : TermChoice::Last;
  choice.definitionElsewhere = n / 3 % 2 == 1;
  choice.termsInTig = n / 6 % 2 == 1;
  if (n / 12 % 2 == 1)
    choice.noteType = "partOfSpeech";
  if (n / 24 % 3 == 1)
    choice.sourceLanguage = "de";
  return choice;
}

// Pieces down to an entry each, a few entries each and larger, on this thread alone and on 2
// and 4 threads, in chunks of 1 to 4096 bytes, each part of the input overwritten as soon as
// the reading gives it back, and each buffer of the reading as it is dropped: the same tree
// and outcome, message included, as one pass over the whole input.
void checkPieces(std::string_view input) {
  Martif one;
  ReadSettings onePass;
  onePass.choice = choiceFor(input.size());
  EntryFacts oneFacts;
  onePass.facts = &oneFacts;
  const std::string expected = dump(readOnePass(input, one, onePass)) + dump(one) + dump(oneFacts);
  const size_t chunkSizes[] = {1, 7, 64, 4096};
  size_t turn = 0;
  for (const unsigned threads : {1u, 2u, 4u})
    for (const size_t pieceSize : {size_t{1}, size_t{7}, size_t{64}, size_t{4096}}) {
      const std::unique_ptr<char[]> copy(new char[input.size()]);
      if (!input.empty())
        std::memcpy(copy.get(), input.data(), input.size());
      const std::string_view bytes(copy.get(), input.size());
      Martif martif;
      ReadSettings settings;
      settings.choice = onePass.choice;
      EntryFacts facts;
      settings.facts = &facts;
      settings.threads = threads;
      settings.pieceSize = pieceSize;
      // Chunks of every size in turn, the pieces' buffers overwritten as they are dropped.
      settings.chunks.chunk = chunkSizes[turn++ % std::size(chunkSizes)];
      settings.chunks.carry = 16;
      settings.probes.scribble = true;
      size_t overwritten = 0;
      settings.probes.parsed = [&](std::string_view parsed) {
        require(parsed.data() == bytes.data() && parsed.size() <= bytes.size(),
                "input given back that is not a prefix of it", input);
        if (parsed.size() > overwritten) {
          std::memset(copy.get() + overwritten, '<', parsed.size() - overwritten);
          overwritten = parsed.size();
        }
      };
      const ReadOutcome outcome = readMartif(bytes, martif, settings);
      require(dump(outcome) + dump(martif) + dump(facts) == expected,
              "reading in pieces gives another tree, outcome or facts than one pass", input);
    }
}

// The tree, outcome and facts of reading input as settings say.
std::string readingOf(std::string_view input, ReadSettings settings) {
  const std::unique_ptr<char[]> copy(new char[input.size()]);
  if (!input.empty())
    std::memcpy(copy.get(), input.data(), input.size());
  Martif martif;
  EntryFacts facts;
  settings.facts = &facts;
  const ReadOutcome outcome =
      readMartif(std::string_view(copy.get(), input.size()), martif, settings);
  return dump(outcome) + '\n' + dump(martif) + dump(facts);
}

// The plain and the vector scans find the same bytes from every offset of the input's start.
void checkScans(std::string_view input) {
  static constexpr Stops stops[] = {{'<', '&', ']', '\r'},
                                    {'"', '<', '&', '"', true},
                                    {'-', '-', '-', '-'},
                                    {'?', ']', '\r', '?'}};
  for (size_t from = 0; from < std::min<size_t>(input.size(), 48); ++from) {
    const char* p = input.data() + from;
    const size_t n = input.size() - from;
    for (const Stops& s : stops)
      require(PlainScan::find(p, n, s) == VectorScan::find(p, n, s), "the scans find other bytes",
              input);
    require(PlainScan::lineEnds(p, n) == VectorScan::lineEnds(p, n),
            "the scans count other line ends", input);
  }
}

// The fast reader finishes only what expat reads, and reads it as expat does.
void checkReaders(std::string_view input) {
  ReadSettings expatOnly;
  expatOnly.probes.reader = Reader::ExpatOnly;
  const std::string expat = readingOf(input, expatOnly);
  require(readingOf(input, {}) == expat, "the program's reading differs from expat's", input);
  // Under a choice of what the rows take too.
  ReadSettings chosen;
  chosen.choice = choiceFor(input.size() / 2 + 1);
  ReadSettings expatChosen = chosen;
  expatChosen.probes.reader = Reader::ExpatOnly;
  require(readingOf(input, chosen) == readingOf(input, expatChosen),
          "under a choice, the program's reading differs from expat's", input);
  // Alone, the fast reader fails a stretch it is not sure of with "not sure" (at the
  // stretch's start, once a piece's place is added).
  const auto unsure = [](const std::string& reading) {
    const std::string_view told = std::string_view(reading).substr(0, reading.find('\n'));
    return told.starts_with("failed ") && told.find(" not sure") != std::string_view::npos;
  };
  for (const bool plain : {false, true}) {
    ReadSettings own;
    own.probes.reader = Reader::FastOnly;
    own.probes.plainScan = plain;
    const std::string ours = readingOf(input, own);
    require(unsure(ours) || ours == expat,
            "the fast reader finishes with another reading than expat's", input);
    // In pieces, each stretch is ours or not sure.
    for (const size_t pieceSize : {size_t{1}, size_t{64}}) {
      own.threads = 2;
      own.pieceSize = pieceSize;
      const std::string inPieces = readingOf(input, own);
      require(unsure(inPieces) || inPieces == expat,
              "the fast reader, in pieces, finishes with another reading than expat's", input);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const Conversion whole = convert(input);
  checkOutcome(whole, input);
  checkScans(input);
  checkReaders(input);
  checkPieces(input);
  const size_t n = whole.rows.size();
  if (n > 0) {
    checkEntryEnd(input, whole, n);
    if (n > 1) {
      checkEntryEnd(input, whole, 1);
      checkEntryEnd(input, whole, 1 + size % n);
    }
  }
  if (whole.outcome.ok())
    checkRootEnd(input, whole);
  return 0;
}
