/*
 * Skips a document type declaration with just enough grammar to find its closing ">", as one
 * inside a quoted string, a comment, a processing instruction or the internal subset does not
 * count. A second small machine, note, runs beside step and collects entity names from the bytes
 * that readBetween passes to it. startDoctype comes first, then readInDoctype for each byte until
 * it returns true; endDoctype saves a name the input breaks off.
 */
#include "reading/prolog/doctype.hpp"

#include "text/xml_chars.hpp"

#include <algorithm>
#include <string_view>

namespace tbx2glossary::detail {

namespace {

constexpr std::string_view entityWord = "<!ENTITY";

void noteEntity(Doctype& d, char c) {
  switch (d.note) {
  case EntityNote::Idle:
    return;
  case EntityNote::AfterWord:
    d.note = isXmlSpace(c) ? EntityNote::Spaces : EntityNote::Idle;
    return;
  case EntityNote::Spaces:
    if (isXmlSpace(c))
      return;
    // A parameter entity ("<!ENTITY %") can never be referred to from the document.
    d.note = mayBeginName(c) ? EntityNote::Name : EntityNote::Idle;
    if (d.note == EntityNote::Name)
      d.entity.assign(1, c);
    return;
  case EntityNote::Name:
    if (mayStandInName(c)) {
      d.entity += c;
      return;
    }
    // declared is not null here, because readMarkup moves note out of Idle only when it is given.
    d.declared->push_back(std::move(d.entity));
    d.entity.clear();
    d.note = EntityNote::Idle;
    return;
  }
}

// Between the markup of the declaration: true at its end.
bool readBetween(Doctype& d, char c) {
  // Sees c first, and c still plays its own role below: the quote in <!ENTITY a"x"> ends the name
  // and opens a string.
  noteEntity(d, c);
  if (c == '"' || c == '\'') {
    d.quote = c;
    d.step = DoctypeStep::Quoted;
  } else if (d.inSubset && c == '<')
    d.step = DoctypeStep::Open;
  else if (c == '[' && !d.inSubset)
    d.inSubset = true;
  else if (c == ']' && d.inSubset)
    d.inSubset = false;
  else if (c == '>' && !d.inSubset)
    return true;
  return false;
}

// In markup of the internal subset that began with "<": false when c shows it is none.
bool readMarkup(Doctype& d, char c) {
  switch (d.step) {
  case DoctypeStep::Open:
    if (c == '!')
      d.step = DoctypeStep::Bang;
    else if (c == '?')
      d.step = DoctypeStep::Pi, d.matched = 0;
    else
      return false;
    return true;
  case DoctypeStep::Bang:
    if (c == '-')
      d.step = DoctypeStep::BangDash;
    else if (c == entityWord[2])
      d.step = DoctypeStep::EntityWord, d.matched = 3;
    else
      return false;
    return true;
  case DoctypeStep::BangDash:
    if (c != '-')
      return false;
    d.step = DoctypeStep::Comment;
    d.matched = 0;
    return true;
  case DoctypeStep::EntityWord:
    // "<!ELEMENT" gets past its "E" and fails here at "L"; readInDoctype then skips the rest as
    // ordinary content.
    if (c != entityWord[d.matched])
      return false;
    if (++d.matched == entityWord.size()) {
      d.step = DoctypeStep::Between;
      if (d.declared)
        d.note = EntityNote::AfterWord;
    }
    return true;
  case DoctypeStep::Comment:
    // Capping at 2 lets "--->" close the comment as "-->" does.
    if (c == '-')
      d.matched = std::min<std::size_t>(d.matched + 1, 2);
    else {
      if (c == '>' && d.matched == 2)
        d.step = DoctypeStep::Between;
      d.matched = 0;
    }
    return true;
  case DoctypeStep::Pi:
    if (c == '>' && d.matched == 1)
      d.step = DoctypeStep::Between;
    // matched starts at 0 after "<?", so "<?>" does not close itself.
    d.matched = c == '?';
    return true;
  case DoctypeStep::Between:
  case DoctypeStep::Quoted:
    break;
  }
  return true;
}

} // namespace

void startDoctype(Doctype& d) {
  d.step = DoctypeStep::Between;
  d.inSubset = false;
}

bool readInDoctype(Doctype& d, char c) {
  switch (d.step) {
  case DoctypeStep::Between:
    return readBetween(d, c);
  case DoctypeStep::Quoted:
    if (c == d.quote)
      d.step = DoctypeStep::Between;
    return false;
  default:
    if (readMarkup(d, c))
      return false;
    // Markup that began with "<" is none after all: its bytes after the "<" are read again,
    // and only c can matter.
    d.step = DoctypeStep::Between;
    return readBetween(d, c);
  }
}

void endDoctype(Doctype& d) {
  if (d.note == EntityNote::Name)
    d.declared->push_back(std::move(d.entity));
}

} // namespace tbx2glossary::detail
