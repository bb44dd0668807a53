#pragma once

// The fast reader (fast_reading.hpp): Tags and attributes: start tags, empty-element tags and
// end tags, with the attributes checked and their values normalized as XML does.

#include "reading/fast/fast_reading.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace tbx2glossary::detail {

namespace {

// The value of an attribute, after its opening quote, up to and past the closing one.
template <typename Scan> inline Go Fast<Scan>::value(char quote, PendingAttribute& a) {
  const char* from = p;
  const char* run = p;
  for (;;) {
    p += Scan::find(p, static_cast<size_t>(end - p), Stops{quote, '<', '&', quote, true});
    if (p == end)
      return Go::NotSure;
    const unsigned char c = byte(*p);
    if (c == byte(quote)) {
      if (a.rewritten)
        values.append(run, p);
      else
        a.value = std::string_view(from, static_cast<size_t>(p - from));
      ++p;
      return Go::On;
    }
    if (c >= 0x80) {
      if (character() == Go::NotSure)
        return Go::NotSure;
      continue;
    }
    if (c == '<')
      return Go::NotSure;
    if (!a.rewritten) {
      a.rewritten = true;
      a.at = values.size();
    }
    values.append(run, p);
    if (c == '&') {
      char chars[4];
      const size_t n = reference(chars);
      if (n == 0)
        return Go::NotSure;
      values.append(chars, n);
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // White space in a value is a space; CR LF is one.
      values += ' ';
      ++p;
      if (c == '\r' && p < end && *p == '\n')
        ++p;
    } else {
      return Go::NotSure;
    }
    run = p;
  }
}

// Once a MiB of text or more has been read since it last asked, asks tick whether to read on:
// when it says no, the reading is cancelled.
template <typename Scan> inline Go Fast<Scan>::askToGoOn() {
  if (inText && p - lastTick >= std::ptrdiff_t{1} << 20) {
    lastTick = p;
    if (tick && !tick()) {
      cancelled = true;
      return Go::Stop;
    }
  }
  return Go::On;
}

// An attribute of a start tag, from its name past its value's closing quote, into pending.
template <typename Scan> inline Go Fast<Scan>::attribute() {
  PendingAttribute& a = pending.emplace_back();
  a.name = name();
  if (a.name.empty())
    return Go::NotSure;
  skipSpace();
  if (p == end || *p != '=')
    return Go::NotSure;
  ++p;
  skipSpace();
  if (p == end || (*p != '"' && *p != '\''))
    return Go::NotSure;
  const char quote = *p++;
  return value(quote, a);
}

template <typename Scan> inline Go Fast<Scan>::startTag(const char* lt) {
  if (askToGoOn() == Go::Stop)
    return Go::Stop;
  ++p;
  const std::string_view element = name();
  if (element.empty())
    return Go::NotSure;
  pending.clear();
  values.clear();
  bool empty = false;
  for (;;) {
    const char* before = p;
    skipSpace();
    if (p == end)
      return Go::NotSure;
    if (*p == '>') {
      ++p;
      break;
    }
    if (*p == '/') {
      if (end - p < 2 || p[1] != '>')
        return Go::NotSure;
      p += 2;
      empty = true;
      break;
    }
    if (p == before) // attributes stand apart
      return Go::NotSure;
    if (attribute() == Go::NotSure)
      return Go::NotSure;
  }
  if (hasDuplicate())
    return Go::NotSure; // an attribute twice
  attributes.clear();
  for (const PendingAttribute& a : pending)
    attributes.push_back({a.name, a.value});
  fixRewrittenValues();
  const std::int64_t at = here(lt);
  startElement(listener, element, attributes, at);
  if (listener.stopped)
    return Go::Stop;
  if (empty) {
    endElement(listener, at);
    return listener.stopped ? Go::Stop : Go::On;
  }
  return Go::On;
}

template <typename Scan> inline bool Fast<Scan>::hasDuplicate() {
  const size_t n = pending.size();
  if (n <= 16) {
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j)
        if (pending[i].name == pending[j].name)
          return true;
    return false;
  }
  names.clear();
  for (const PendingAttribute& a : pending)
    names.push_back(a.name);
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end();
}

// A rewritten value runs from its start in values to the next one's start, or to the end.
template <typename Scan> inline void Fast<Scan>::fixRewrittenValues() {
  size_t next = values.size();
  for (size_t i = pending.size(); i-- > 0;)
    if (pending[i].rewritten) {
      attributes[i].value = std::string_view(values).substr(pending[i].at, next - pending[i].at);
      next = pending[i].at;
    }
}

template <typename Scan> inline Go Fast<Scan>::endTag(const char* lt) {
  p += 2;
  const std::string_view element = name();
  skipSpace();
  if (element.empty() || p == end || *p != '>' || innermost(listener.open) != element)
    return Go::NotSure;
  ++p;
  endElement(listener, here(lt));
  return listener.stopped ? Go::Stop : Go::On;
}

} // namespace

} // namespace tbx2glossary::detail
