// The page's side of the conversion, called by the worker (worker.js): webConvert reads the
// chosen file, which the core pulls slice by slice through webPull, and hands back the rows of
// out.txt, the first rows' fields, the messages and the progress through the page's functions
// (library.js). The worker runs one conversion and ends, so its memory goes back at once.

#include "platform/platform.hpp"
#include "reading/messages.hpp"
#include "reading/reading.hpp"
#include "termbase/glossary.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

// The page's functions (library.js).
extern "C" {
// Fills into with the next bytes of the file, at most capacity: their count, 0 at the end of
// the file, or pullFailed when the browser could not read it (the page tells why).
size_t webPull(char* into, size_t capacity);
// How far the work has come: phase 0 loads the file, phase 1 reads the term base; done bytes
// of the file's size.
void webProgress(int phase, double done);
// The number of rows out.txt holds, told before them.
void webRowCount(double rows);
// The next bytes of out.txt.
void webRows(const char* bytes, size_t size);
// The fields of one of the first rows, each ended by a NUL.
void webTableRow(const char* fields, size_t size);
// A warning (warning) or the failure (failure): one line, in the console program's words.
void webMessage(int kind, const char* text, size_t size);
}

namespace {

constexpr size_t pullFailed = ~size_t{0};
constexpr int warning = 0;
constexpr int failure = 1;

// How a conversion ended, as webConvert returns it.
enum Status : int {
  converted = 0,
  // A failure inside the document: the rows before it were given.
  partial = 1,
  // A failure before the root element, or running out of memory: no rows.
  failed = 2,
  // The browser could not read the file.
  unreadable = 3,
};

// Rows gathered before they go to the page, and the first rows the page shows.
constexpr size_t rowsAtOnce = size_t{1} << 20;
constexpr size_t tableRows = 20;

void tell(int kind, const std::string& text) { webMessage(kind, text.data(), text.size()); }

// All that touches the reading: the file, pulled through webPull into one buffer, read into
// martif and facts. unread is set when the browser could not read the file.
ReadOutcome readTermBase(std::uint64_t size, Martif& martif, EntryFacts& facts, bool& unread) {
  // The file size can grow while it is read; the size told is where the reading stops. All of
  // it must fit in memory, whose addresses have 32 bits.
  if (size >= std::numeric_limits<size_t>::max())
    throw std::bad_alloc();
  const size_t capacity = static_cast<size_t>(size);
  std::unique_ptr<char[]> data(new char[capacity == 0 ? 1 : capacity]);
  size_t loaded = 0;
  while (loaded < capacity) {
    const size_t n = webPull(data.get() + loaded, capacity - loaded);
    if (n == pullFailed) {
      unread = true;
      return {};
    }
    if (n == 0)
      break;
    loaded += n;
    webProgress(0, static_cast<double>(loaded));
  }
  ReadSettings settings;
  // One pass: a page has one thread.
  settings.threads = 0;
  settings.facts = &facts;
  settings.conversionAdvice = conversionAdvice;
  size_t told = 0;
  settings.parsed = [&](std::string_view parsed) {
    if (parsed.size() >= told + (size_t{1} << 20)) {
      told = parsed.size();
      webProgress(1, static_cast<double>(told));
    }
  };
  return readMartif({data.get(), loaded}, martif, settings);
}

// The rows of martif to the page: out.txt in blocks of about rowsAtOnce, and the first rows'
// fields for the table.
void giveRows(const Martif& martif) {
  webRowCount(static_cast<double>(martif.MartifText.MartifBody.TermEntries.size()));
  std::string rows;
  rows.reserve(rowsAtOnce + 4096);
  std::string fields;
  size_t n = 0;
  for (const TermEntry& entry : martif.MartifText.MartifBody.TermEntries) {
    appendRow(rows, entry);
    if (rows.size() >= rowsAtOnce) {
      webRows(rows.data(), rows.size());
      rows.clear();
    }
    if (n++ < tableRows) {
      fields.clear();
      const RowFields row = rowFields(entry);
      for (std::string_view field :
           {row.sourceTerm, row.sourceTermNote, row.sourceDefinition, row.targetTerm}) {
        fields += field;
        fields += '\0';
      }
      webTableRow(fields.data(), fields.size());
    }
  }
  if (!rows.empty())
    webRows(rows.data(), rows.size());
}

Status convert(std::uint64_t size, const FileNames& names, Martif& martif) {
  EntryFacts facts;
  bool unread = false;
  const ReadOutcome read = readTermBase(size, martif, facts, unread);
  if (unread)
    return unreadable;
  // Running out of memory is no fault of the input: no position, and no rows.
  if (read.ended == Ended::outOfMemory) {
    tell(failure, outOfMemoryWhileReading(size));
    return failed;
  }
  const std::uint64_t rows = martif.MartifText.MartifBody.TermEntries.size();
  // Nothing was read before the root's start tag: there are no rows to give.
  if (read.failedBeforeRoot()) {
    tell(failure, readFailure(names, read, rows, conversionAdvice));
    return failed;
  }
  giveRows(martif);
  if (!read.ok()) {
    tell(failure, readFailure(names, read, rows, conversionAdvice));
    return partial;
  }
  for (const std::string& text : glossaryWarnings(facts, names))
    tell(warning, text);
  return converted;
}

} // namespace

// Converts the file of size bytes named name (UTF-8, NUL-ended) that the page pulls: a Status.
// The rows are those of the entries read, as the page's rows count tells.
extern "C" int webConvert(double size, const char* name) {
  FileNames names;
  names.input = name;
  try {
    // The records go with the worker's memory.
    Martif* const martif = new Martif;
    return convert(static_cast<std::uint64_t>(size), names, *martif);
  } catch (const std::bad_alloc&) {
    tell(failure, outOfMemoryWhileConverting(names));
    return failed;
  }
}
