#pragma once

// Lines and columns counted chunk by chunk as the input is read, so that a position anywhere
// can be told exactly once the chunks before it are gone: each chunk's line ends are counted
// as it arrives, many bytes at once, and where it begins is kept.

#include "reading/outcome/outcome.hpp"

#include <cstdint>
#include <string_view>

// Where counting stands after the bytes counted so far, as an XML reader counts: CR LF and a
// lone CR end one line, a column is a character, a byte-order mark at the input's start takes
// none.
struct LineCount {
  std::uint64_t offset = 0; // bytes counted
  // Of the byte at offset, the byte-order mark's character counted in its column.
  Position next;
  // The last byte counted was a CR, counted as a line end: an LF first in the next chunk ends
  // no other line.
  bool afterCr = false;
  // The input's first three bytes, as far as counted.
  char head[3] = {};
};

// Counts chunk, the bytes from count.offset on, into count.
void countLines(LineCount& count, std::string_view chunk);

// The position of the byte at chunk[index], where chunk's first byte stands as at tells (the
// count before chunk was counted). index may be chunk.size(): the byte after it.
Position positionIn(const LineCount& at, std::string_view chunk, std::size_t index);

// The position of the byte after those counted.
Position positionAfter(const LineCount& count);
