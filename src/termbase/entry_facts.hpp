#pragma once

#include "termbase/termbase.hpp"

#include <cstdint>

// Facts about the term entries read that the warnings after the rows tell of. They are kept
// beside the records, not in them: a few counters a reading, whatever the number of entries.

// Entries of one kind: how many, and the line in the input of the first one's start tag
// (0 while there is none).
struct EntryTally {
  std::uint64_t count = 0;
  std::uint64_t firstLine = 0;
};

struct EntryFacts {
  std::uint64_t entries = 0;
  // The row has neither a source nor a target term.
  EntryTally termless;
  // The row lacks its source or its target term, and that language set holds a <tig>, where
  // terms stand that are not read.
  EntryTally termInTig;
  // Fewer than two language sets: the row has no target term.
  EntryTally fewLangSets;
  // A field of the row holds a line end or a tab: the row spans several lines of the glossary
  // or has more than four fields.
  EntryTally splitRow;
  // The line feeds inside the fields of the rows: the lines of the glossary beyond its rows.
  std::uint64_t lineBreaks = 0;
};

// Which of an entry's first two language sets hold a <tig>: bit 0 the source, bit 1 the target.
using TigSets = unsigned char;

// Counts entry, completed, into facts. True when it is the first of a kind: its line is then
// wanted, and given by setFirstLines.
bool noteEntry(EntryFacts& facts, const TermEntry& entry, TigSets tigSets);

// Sets line as the line of the first entries of facts whose line is not set yet.
void setFirstLines(EntryFacts& facts, std::uint64_t line);

// Adds to facts those of the entries that follow them in the document, later, whose lines a
// parser counted from 1 at the document's line firstLine.
void addFacts(EntryFacts& facts, const EntryFacts& later, std::uint64_t firstLine);
