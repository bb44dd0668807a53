#pragma once

// The sizes that matter to reading the input in chunks: parameters, so that tests can read with
// chunks of a byte and limits of a few bytes what the program reads with megabytes.

#include <cstddef>

namespace tbx2glossary::detail {

struct ChunkSizes {
  // Bytes one pull of the input asks for.
  std::size_t chunk = std::size_t{1} << 20;
  // The bytes of a split point's start tag that the piece before it holds, at most, so that its
  // reading can see the tag whole; a longer tag is read by the reading on in one pass.
  std::size_t carry = std::size_t{64} << 10;
  // Bytes expat is given at a time, and the most its buffer may hold: a token left unfinished
  // and the next slice. No call to expat may be given an int's worth of bytes or more.
  std::size_t expatSlice = std::size_t{1} << 20;
  std::size_t expatMost = std::size_t{1} << 30;
};

} // namespace tbx2glossary::detail
