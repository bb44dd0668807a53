#pragma once

// What tests and benchmarks ask of a reading beyond what a conversion asks: which reader reads,
// scans without vectors, each reader's share of the bytes, the parts of an input in memory read,
// buffers overwritten as they are given back, a root of any name. A conversion leaves them all
// off; every reading gives the same rows, facts and outcome whatever they are (the fast reader
// alone aside, which may end as not sure).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tbx2glossary::detail {

// Told, as reading goes on, of the part of an input in memory (readMartif) that has been read
// and will not be looked at again: the caller may release or overwrite it. Called on the
// calling thread only.
using ParsedInput = std::function<void(std::string_view parsed)>;

// Which reader reads the stretches of the document: the fast reader, with expat where
// ours is not sure (what the program does), or one of them alone.
// Alone, the fast reader ends a stretch it is not sure of as Ended::notSure, with the
// message "not sure".
enum class Reader : unsigned char { FastThenExpat, ExpatOnly, FastOnly };

// The bytes of the document each reader read to the end of a stretch: the share the reader of
// our own takes.
struct ReaderShare {
  std::atomic<std::uint64_t> fast{0};
  std::atomic<std::uint64_t> expat{0};
};

struct ReadProbes {
  Reader reader = Reader::FastThenExpat;
  // The fast reader scans bytes one by one, as on a processor without vectors.
  bool plainScan = false;
  // When given, counts the bytes each reader read.
  ReaderShare* share = nullptr;
  ParsedInput parsed;
  // A piece's buffer is overwritten as it is dropped, so that a reading that looks at bytes
  // after they were given back reads garbage and is caught.
  bool scribble = false;
  // A root element of any name is taken in place of <martif>: the XML conformance test runs
  // documents of other types through the same reading.
  bool anyRoot = false;
};

} // namespace tbx2glossary::detail
