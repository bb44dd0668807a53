// The page's side of the conversion, called by the worker (worker.js): webConvert reads the
// chosen file, which the core pulls slice by slice through webPull, and hands back the rows of
// out.txt, the first rows' fields, the messages and the progress through the page's functions
// (library.js). The worker runs one conversion and ends, so its memory goes back at once.

#include "platform/platform.hpp"
#include "tbx2glossary.hpp"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

using namespace tbx2glossary;

// The page's functions (library.js).
extern "C" {
// Fills into with the next bytes of the file, at most capacity: their count, 0 at the end of
// the file, or pullFailed when the browser could not read it (the page tells why).
size_t webPull(char* into, size_t capacity);
// How far the work has come: done bytes of the file's size read (phase 1; phase 0, loading the
// file whole first, is not used: the reading pulls the file as it goes).
void webProgress(int phase, double done);
// The number of rows out.txt holds, told after the reading.
void webRowCount(double rows);
// The next bytes of out.txt, given as the reading goes; the page keeps them only when the
// conversion ends as converted or partial.
void webRows(const char* bytes, size_t size);
// The fields of one of the first rows, each ended by a NUL.
void webTableRow(const char* fields, size_t size);
// A warning (warningKind) or the failure (failureKind): one line, in the console program's words.
void webMessage(int kind, const char* text, size_t size);
}

namespace {

constexpr size_t pullFailed = ~size_t{0};
constexpr int warningKind = 0;
constexpr int failureKind = 1;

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
constexpr size_t tableRows = 20;

void tell(int kind, const std::string& text) { webMessage(kind, text.data(), text.size()); }

// What the page keeps of the reading: the rows of out.txt not yet given to the page, as the
// console program keeps them, and the fields of the first rows for the table.
struct Kept {
  RowStore rows;
  std::vector<std::string> table;
};

Pulled pullSlice(void*, char* buffer, size_t capacity) {
  Pulled pulled;
  const size_t n = webPull(buffer, capacity);
  if (n == pullFailed)
    pulled.error = 1; // the page tells why
  else
    pulled.bytes = n;
  return pulled;
}

void giveRowBlock(std::string_view bytes) { webRows(bytes.data(), bytes.size()); }

// The entries come in document order and stay: each block of rows that has filled goes to the
// page at once, so that the page gathers out.txt while the rest is read, and the worker's
// memory holds one block of rows at a time.
void giveFilledBlocks(RowStore& rows) {
  if (rows.blocks.size() < 2)
    return;
  const auto last = rows.blocks.end() - 1;
  for (auto block = rows.blocks.begin(); block != last; ++block)
    giveRowBlock({block->bytes.get(), block->used});
  rows.blocks.erase(rows.blocks.begin(), last);
}

void keepRows(void* context, std::vector<TermEntry>& entries) {
  Kept& kept = *static_cast<Kept*>(context);
  for (const TermEntry& entry : entries) {
    addRow(kept.rows, entry);
    if (kept.table.size() < tableRows) {
      std::string& fields = kept.table.emplace_back();
      const RowFields row = rowFields(entry);
      for (std::string_view field :
           {row.sourceTerm, row.sourceTermNote, row.sourceDefinition, row.targetTerm}) {
        fields += field;
        fields += '\0';
      }
    }
  }
  giveFilledBlocks(kept.rows);
}

// All that touches the reading: the file, pulled slice by slice through webPull by the same
// streaming reading as the console program's, into kept and facts. unread is set when the
// browser could not read the file.
ReadOutcome readChosenFile(std::uint64_t size, Kept& kept, EntryFacts& facts, bool& unread) {
  ReadSettings settings = settingsFor(size, 1);
  // A page has one thread: the pieces are read one after the other on this one.
  settings.threads = 1;
  settings.facts = &facts;
  std::uint64_t told = 0;
  settings.progress = [&](std::uint64_t read) {
    if (read >= told + (std::uint64_t{1} << 20)) {
      told = read;
      webProgress(1, static_cast<double>(read));
    }
  };
  Martif martif;
  int sourceError = 0;
  const ReadOutcome read =
      readTermBase({pullSlice, nullptr}, martif, {keepRows, &kept}, settings, sourceError);
  unread = sourceError != 0;
  return read;
}

// The rest of the rows to the page: the last block of out.txt, how many rows it holds, and the
// first rows' fields for the table.
void giveRows(const Kept& kept) {
  eachRowBlock(kept.rows, [](std::string_view bytes) {
    giveRowBlock(bytes);
    return true;
  });
  webRowCount(static_cast<double>(kept.rows.rows));
  for (const std::string& fields : kept.table)
    webTableRow(fields.data(), fields.size());
}

Status convert(std::uint64_t size, const FileNames& names, Kept& kept) {
  EntryFacts facts;
  bool unread = false;
  const ReadOutcome read = readChosenFile(size, kept, facts, unread);
  if (unread)
    return unreadable;
  const RunReport report =
      reportRun(names, {&read, &facts, kept.rows.rows, size, nullptr}, conversionAdvice);
  if (report.keepsRows)
    giveRows(kept);
  for (const RunMessage& message : report.messages)
    tell(message.kind == MessageKind::Failure ? failureKind : warningKind, message.text);
  switch (report.status) {
  case RunStatus::Converted:
    return converted;
  case RunStatus::Partial:
    return partial;
  default:
    return failed;
  }
}

} // namespace

// Converts the file of size bytes named name (UTF-8, NUL-ended) that the page pulls: a Status.
// The rows are those of the entries read, as the page's rows count tells.
extern "C" int webConvert(double size, const char* name) {
  FileNames names;
  names.input = name;
  try {
    // The rows go with the worker's memory.
    Kept* const kept = new Kept;
    return convert(static_cast<std::uint64_t>(size), names, *kept);
  } catch (const std::bad_alloc&) {
    tell(failureKind, outOfMemoryWhileConverting(names));
    return failed;
  }
}
