#include "reading.hpp"

#include "binding.hpp"
#include "prolog.hpp"

#include <expat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// Feeds text to parser in slices: expat takes an int length, and a slice it can parse in
// place spares it copying the document into a buffer of its own. Once expat is past a
// slice, parsed hears how many bytes of text are behind it: expat keeps its own copy of a
// token left unfinished. A handler that stops the parser makes the current call fail with
// XML_ERROR_ABORTED.
// expat scans a token left unfinished again from its start with each call, so while one is
// pending the next slice is made as long as it: a huge token then costs linear time, not
// quadratic.
XML_Status feed(XML_Parser parser, std::string_view text, bool final,
                const std::function<void(size_t)>& parsed) {
  constexpr size_t slice = size_t{1} << 20;
  // expat's buffer, holding the pending token and the next slice, cannot grow past 1 GiB.
  constexpr size_t most = size_t{1} << 30;
  const std::string_view all = text;
  const XML_Index first = XML_GetCurrentByteIndex(parser);
  const size_t before = first < 0 ? 0 : static_cast<size_t>(first);
  size_t pending = 0;
  for (;;) {
    const size_t room = pending + 2 * slice < most ? most - pending - slice : 0;
    const size_t n = std::min(text.size(), std::max(slice, std::min(pending, room)));
    const bool last = n == text.size();
    if (XML_Parse(parser, text.data(), static_cast<int>(n), last && final) == XML_STATUS_ERROR)
      return XML_STATUS_ERROR;
    text.remove_prefix(n);
    if (last)
      return XML_STATUS_OK;
    const XML_Index at = XML_GetCurrentByteIndex(parser);
    const size_t done = all.size() - text.size();
    const size_t index = at < 0 ? 0 : static_cast<size_t>(at);
    const size_t parsedUpTo = index < before ? 0 : std::min(done, index - before);
    pending = done - parsedUpTo;
    if (parsed)
      parsed(parsedUpTo);
  }
}

// Runs one parser over a stretch of the document: first lead (start tags that put it where
// the stretch begins; not part of the document), then text, which begins where rest does.
// The outcome's line and column count from the parser's start, lead included.
ReadOutcome parseStretch(Binding& b, std::string_view lead, std::string_view text,
                         std::string_view rest, bool final,
                         const std::function<void(size_t)>& parsed = {}) {
  const XML_Parser parser = XML_ParserCreate("UTF-8");
  if (!parser)
    return {false, 1, 1, "out of memory"};
  bindHandlers(parser, b);
  XML_Status status = XML_STATUS_OK;
  if (!lead.empty())
    status = XML_Parse(parser, lead.data(), static_cast<int>(lead.size()), XML_FALSE);
  if (status == XML_STATUS_OK)
    status = feed(parser, text, final, parsed);

  ReadOutcome outcome;
  if (b.place == Place::Done || (b.watch && b.watch->reached)) {
    // Stopped at the root's end tag, or where the next stretch takes over.
  } else if (b.failed) {
    outcome = std::move(b.failure);
  } else if (status == XML_STATUS_ERROR) {
    const XML_Error code = XML_GetErrorCode(parser);
    const XML_Index index = XML_GetCurrentByteIndex(parser);
    outcome.ok = false;
    outcome.line = XML_GetCurrentLineNumber(parser);
    outcome.column = XML_GetCurrentColumnNumber(parser) + 1;
    const size_t at = index < static_cast<XML_Index>(lead.size())
                          ? rest.size()
                          : static_cast<size_t>(index) - lead.size();
    const size_t innermost = b.openEnds.size() < 2 ? 0 : b.openEnds[b.openEnds.size() - 2];
    static const std::vector<std::string> none;
    outcome.message = describe(code, rest, at, std::string_view(b.openNames).substr(innermost),
                               b.declared ? *b.declared : none);
    // expat points at the name after "</"; the message points at the tag itself.
    if (code == XML_ERROR_TAG_MISMATCH && outcome.column > 2)
      outcome.column -= 2;
  } else if (final) {
    outcome = {false, XML_GetCurrentLineNumber(parser), XML_GetCurrentColumnNumber(parser) + 1,
               "the document ends before the root element closes"};
  }
  XML_ParserFree(parser);
  // The entry being read when reading failed is incomplete: drop it.
  if (!outcome.ok && b.inEntry)
    b.martif->MartifText.MartifBody.TermEntries.pop_back();
  return outcome;
}

ReadOutcome readInOnePass(std::string_view data, Martif& martif, bool anyRoot,
                          const ParsedInput& parsed) {
  size_t root = 0;
  std::vector<std::string> declared;
  if (ReadOutcome found = findRoot(data, root, &declared); !found.ok)
    return found;
  const std::string_view doc = data.substr(root);
  // Found now: once parsed, the input before the failure may be gone.
  const Position start = positionAt(data, root);
  Binding b;
  b.martif = &martif;
  b.anyRoot = anyRoot;
  b.declared = &declared;
  ReadOutcome outcome = parseStretch(b, "", doc, doc, true, [&](size_t n) {
    if (parsed)
      parsed(data.substr(0, root + n));
  });
  if (!outcome.ok) {
    const Position at = shiftedBy({outcome.line, outcome.column}, start);
    outcome.line = at.line;
    outcome.column = at.column;
  }
  outcome.rootRead = b.rootRead;
  return outcome;
}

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
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished;
};

void readPiece(Pieces& pieces, size_t i, const ReadSettings& settings) {
  Piece& piece = *pieces.all[i];
  const size_t begin = (*pieces.points)[i];
  if (!piece.cancelled.load(std::memory_order_relaxed)) {
    piece.watch.points = pieces.points;
    piece.watch.next = i + 1;
    piece.watch.base = static_cast<std::int64_t>(begin) - static_cast<std::int64_t>(pieces.lead.size());
    piece.watch.context = pieces.context;
    piece.watch.cancelled = &piece.cancelled;
    Binding b;
    b.martif = &piece.martif;
    b.watch = &piece.watch;
    b.declared = pieces.declared;
    const std::string_view text = pieces.doc.substr(begin);
    const std::vector<TermEntry>& entries = piece.martif.MartifText.MartifBody.TermEntries;
    piece.outcome = parseStretch(b, pieces.lead, text, text, true, [&](size_t) {
      if (settings.allocated && !entries.empty() && !entries.back().LangSets.empty())
        settings.allocated(entries.back().LangSets.data());
    });
    piece.headerRead = b.headerRead;
  }
  const std::lock_guard<std::mutex> lock(pieces.mutex);
  piece.done = true;
  pieces.finished.notify_all();
}

void readPieces(Pieces& pieces, const ReadSettings& settings) {
  for (;;) {
    const size_t i = pieces.next.fetch_add(1);
    if (i >= pieces.all.size() || pieces.stop.load())
      return;
    readPiece(pieces, i, settings);
  }
}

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

// Reads data in pieces side by side. Pieces are taken in document order, each from where the
// piece before it vouched for it, so the result is that of one pass. Returns false, with
// martif untouched, when the document cannot be split.
bool readSplit(std::string_view data, Martif& martif, const ReadSettings& settings,
               ReadOutcome& outcome) {
  size_t root = 0;
  std::vector<std::string> declared;
  if (!findRoot(data, root, &declared).ok)
    return false;
  const std::string_view doc = data.substr(root);
  if (doc.size() < 2 * settings.pieceSize)
    return false;
  const Position start = positionAt(data, root);

  // The head: from the root's start tag to the first entry in <body>, which shows the open
  // elements that every later piece begins in.
  Martif head;
  SplitWatch found;
  found.findFirst = true;
  Binding hb;
  hb.martif = &head;
  hb.watch = &found;
  // A header larger than this is read in one pass with the rest.
  const size_t headMost = std::max(settings.pieceSize, size_t{1} << 20);
  parseStretch(hb, "", doc.substr(0, headMost), doc, false);
  if (!found.reached)
    return false;

  const std::vector<size_t> points = splitPoints(doc, found.reachedAt, settings.pieceSize);
  Pieces pieces;
  pieces.doc = doc;
  pieces.points = &points;
  pieces.context = found.firstContext;
  pieces.declared = &declared;
  for (size_t end = 0, begin = 0; end < found.firstEnds.size(); begin = found.firstEnds[end++]) {
    pieces.lead += '<';
    pieces.lead.append(found.firstContext, begin, found.firstEnds[end] - begin);
    pieces.lead += '>';
  }
  const std::uint64_t leadCharacters = characters(pieces.lead);
  pieces.all.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    pieces.all.push_back(std::make_unique<Piece>());

  std::vector<std::thread> workers;
  try {
    for (unsigned t = 0; t < settings.threads && t < points.size(); ++t)
      workers.emplace_back(readPieces, std::ref(pieces), std::cref(settings));
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started do the work.
  }
  if (workers.empty())
    return false;

  martif = std::move(head);
  outcome = {};
  size_t released = 0;
  Position at = shiftedBy(found.where, start);
  for (size_t i = 0;;) {
    Piece& piece = *pieces.all[i];
    {
      std::unique_lock<std::mutex> lock(pieces.mutex);
      pieces.finished.wait(lock, [&] { return piece.done; });
    }
    appendEntries(martif, piece.martif);
    if (piece.headerRead)
      martif.MartifHeader = std::move(piece.martif.MartifHeader);
    if (!piece.outcome.ok) {
      outcome = std::move(piece.outcome);
      const Position failedAt = shiftedBy({outcome.line, outcome.column}, at, leadCharacters);
      outcome.line = failedAt.line;
      outcome.column = failedAt.column;
      break;
    }
    if (!piece.watch.reached)
      break; // the root's end tag
    const size_t j = piece.watch.reachedAt;
    at = shiftedBy(piece.watch.where, at, leadCharacters);
    // The pieces in between began where no parser has vouched for them.
    for (size_t k = i + 1; k < j; ++k)
      pieces.all[k]->cancelled.store(true);
    i = j;
    // Nothing before the piece now read is looked at again, but for the pieces just passed
    // over that may still be running.
    size_t upTo = points[j];
    {
      const std::lock_guard<std::mutex> lock(pieces.mutex);
      for (size_t k = 0; k < j; ++k)
        if (!pieces.all[k]->done) {
          upTo = std::min(upTo, points[k]);
          break;
        }
    }
    if (settings.parsed && upTo > released) {
      released = upTo;
      settings.parsed(data.substr(0, root + released));
    }
  }
  pieces.stop.store(true);
  for (const std::unique_ptr<Piece>& piece : pieces.all)
    piece->cancelled.store(true);
  for (std::thread& worker : workers)
    worker.join();
  outcome.rootRead = true;
  return true;
}

} // namespace

ReadSettings settingsFor(size_t size) {
  ReadSettings settings;
  constexpr size_t mib = size_t{1} << 20;
  if (size < 4 * mib)
    return settings;
  settings.threads = std::max(1u, std::thread::hardware_concurrency());
  // Several pieces a thread, so that one slow piece leaves the others work; small enough
  // that the input's pages behind the reading go back to the system soon.
  settings.pieceSize = std::clamp(size / (size_t{16} * settings.threads), mib, 16 * mib);
  return settings;
}

ReadOutcome readMartif(std::string_view data, Martif& martif, const ReadSettings& settings) {
  ReadOutcome outcome;
  if (settings.threads > 1 && readSplit(data, martif, settings, outcome))
    return outcome;
  return readInOnePass(data, martif, false, settings.parsed);
}

ReadOutcome readAnyRoot(std::string_view data, Martif& martif) {
  return readInOnePass(data, martif, true, {});
}
