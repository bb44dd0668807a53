#pragma once

// The line of an entry's start tag, for the warnings after the rows, without counting lines
// entry by entry: the line ends inside the open entry are counted as the input behind the
// reader is given back, and the rest at its end tag, only for an entry whose line is wanted.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct EntryLines {
  // The document from the root on, in which the offsets below count; or a part of it, from
  // offset base on, when it is read in parts (moveEntryLines).
  std::string_view doc;
  size_t base = 0;
  // An entry is open; its line ends before counted are ends.
  bool open = false;
  size_t counted = 0;
  std::uint64_t ends = 0;
  // The open entry's line, when its start tag began in a part already gone: then known at once.
  std::uint64_t line = 0;
};

// An entry's start tag is at offset at, on the line that line() gives: asked only when the tag
// began in a part that is gone.
template <typename Line> void beginEntryLines(EntryLines& lines, size_t at, const Line& line) {
  lines.open = true;
  lines.counted = at;
  lines.ends = 0;
  lines.line = at < lines.base ? line() : 0;
}

// Counts the line ends of the open entry, if any, before offset upTo of the document: the
// input there may be about to be given back.
void countEntryLines(EntryLines& lines, size_t upTo);

// The reading goes on in doc, the document's part from offset base on, which follows the part
// before: the open entry's line ends in that part are counted first.
void moveEntryLines(EntryLines& lines, std::string_view doc, size_t base);

// The line of the open entry's start tag, given the line of its end tag at offset at.
std::uint64_t entryStartLine(EntryLines& lines, size_t at, std::uint64_t endLine);
