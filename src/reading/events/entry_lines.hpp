#pragma once

// The line of an entry's start tag, for the warnings after the rows, without asking the reader
// for a position at every entry: the line ends inside the open entry are counted as the reader
// goes, and the rest at its end tag, only for an entry whose line is wanted.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tbx2glossary::detail {

struct EntryLines {
  // The document from the root on, in which the offsets below count.
  std::string_view doc;
  // The document is read in parts that go as the reader is past them: the line of an entry's
  // start tag is asked of the reader there, not counted.
  bool askReader = false;
  // An entry is open; its line ends before counted are ends.
  bool open = false;
  size_t counted = 0;
  std::uint64_t ends = 0;
  // The open entry's line, once asked of the reader.
  std::uint64_t line = 0;
};

// An entry's start tag is at offset at, on the line that line() gives, asked only where the
// reader is asked (askReader).
template <typename Line> void beginEntryLines(EntryLines& lines, size_t at, const Line& line) {
  lines.open = true;
  lines.counted = at;
  lines.ends = 0;
  lines.line = lines.askReader ? line() : 0;
}

// Counts the line ends of the open entry, if any, before offset upTo of the document: the
// input there may be about to be given back.
void countEntryLines(EntryLines& lines, size_t upTo);

// The line of the open entry's start tag, given the line of its end tag at offset at.
std::uint64_t entryStartLine(EntryLines& lines, size_t at, std::uint64_t endLine);

} // namespace tbx2glossary::detail
