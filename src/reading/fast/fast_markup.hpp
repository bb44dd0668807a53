#pragma once

// The fast reader (fast_reading.hpp): Comments, CDATA sections and processing instructions:
// read over as expat would, each checked for what it may not hold; a CDATA section's text is told.

#include "reading/fast/fast_reading.hpp"
#include "text/ascii_case.hpp"

#include <string_view>

namespace tbx2glossary::detail {

namespace {

template <typename Scan> inline Go Fast<Scan>::comment() {
  p += 4;
  for (;;) {
    p += Scan::find(p, static_cast<size_t>(end - p), Stops{'-', '-', '-', '-'});
    if (p == end)
      return Go::NotSure;
    const unsigned char c = byte(*p);
    if (c == '-') {
      if (end - p >= 2 && p[1] == '-') {
        if (end - p >= 3 && p[2] == '>') {
          p += 3;
          return Go::On;
        }
        return Go::NotSure; // "--" may not stand in a comment
      }
      ++p;
    } else if (c >= 0x80) {
      if (character() == Go::NotSure)
        return Go::NotSure;
    } else if (c == '\r') {
      // No text is told here, so CR needs no turning into LF.
      ++p;
    } else {
      return Go::NotSure;
    }
  }
}

// Whether the CDATA section at p ends before the bytes do, holding only what the fast reader
// takes: a part's reader tells none of its text unless it is sure of all of it.
template <typename Scan> inline bool Fast<Scan>::cdataWhole() const {
  const std::string_view rest(p + 9, static_cast<size_t>(end - p - 9));
  const size_t close = rest.find("]]>");
  if (close == std::string_view::npos)
    return false;
  for (size_t i = 0; i < close;) {
    i += Scan::find(rest.data() + i, close - i, Stops{'\r', '\r', '\r', '\r'});
    if (i == close)
      return true;
    const unsigned char c = byte(rest[i]);
    if (c == '\r') {
      ++i;
    } else if (c >= 0x80) {
      const size_t n = xmlCharSequenceLength(rest.data() + i, close - i);
      if (n == 0)
        return false;
      i += n;
    } else {
      return false;
    }
  }
  return true;
}

template <typename Scan> inline Go Fast<Scan>::cdata() {
  if (part && !cdataWhole())
    return Go::NotSure;
  p += 9;
  const char* from = p;
  for (;;) {
    p += Scan::find(p, static_cast<size_t>(end - p), Stops{']', '\r', ']', ']'});
    if (p == end)
      return Go::NotSure;
    const unsigned char c = byte(*p);
    if (c == ']') {
      if (end - p >= 3 && p[1] == ']' && p[2] == '>') {
        const Go go = emit(from, p);
        p += 3;
        return go;
      }
      ++p;
    } else if (c == '\r') {
      if (lineEnd(from) == Go::Stop)
        return Go::Stop;
    } else if (c >= 0x80) {
      if (character() == Go::NotSure)
        return Go::NotSure;
    } else {
      return Go::NotSure;
    }
  }
}

template <typename Scan> inline Go Fast<Scan>::processingInstruction() {
  p += 2;
  const std::string_view target = name();
  if (target.empty() || equalsIgnoringCase(target, "xml"))
    return Go::NotSure;
  if (end - p >= 2 && p[0] == '?' && p[1] == '>') {
    p += 2;
    return Go::On;
  }
  if (p == end || !isXmlSpace(*p))
    return Go::NotSure;
  for (;;) {
    p += Scan::find(p, static_cast<size_t>(end - p), Stops{'?', '?', '?', '?'});
    if (p == end)
      return Go::NotSure;
    const unsigned char c = byte(*p);
    if (c == '?') {
      ++p;
      if (p < end && *p == '>') {
        ++p;
        return Go::On;
      }
    } else if (c >= 0x80) {
      if (character() == Go::NotSure)
        return Go::NotSure;
    } else if (c == '\r') {
      ++p;
    } else {
      return Go::NotSure;
    }
  }
}

} // namespace

} // namespace tbx2glossary::detail
