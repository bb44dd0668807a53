/*
 * Runs the XML declaration through a state machine, one byte at a time: each byte moves step on,
 * completes the declaration, or stores a fault with its position. A part's name is judged when the
 * first byte after it arrives and its value when the closing quote arrives. next then moves past
 * that part, which keeps the parts in order and each to one use. Neither Over nor Failed changes
 * step, so the caller must stop feeding bytes after either.
 */
#include "reading/prolog/declaration.hpp"

#include "reading/prolog/encoding_names.hpp"
#include "text/xml_chars.hpp"

#include <string_view>
#include <utility>

namespace tbx2glossary::detail {

namespace {

// Of a name or a value, the bytes kept: printable shows 40, and the 41st tells that more
// follow.
constexpr std::size_t clipped = 41;

void keep(std::string& clip, char c) {
  if (clip.size() < clipped)
    clip += c;
}

// The shape test covers every byte, even those the clip drops, and has to run before keep, because
// an empty clip marks the first byte. Once false it stays false until the value is reset: "8utf"
// fails at its first byte, "utf 8" at the space.
void addToValue(DeclarationValue& value, char c) {
  const auto letter = [](char l) { return (l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z'); };
  if (value.clip.empty())
    value.encodingName = letter(c);
  else
    value.encodingName = value.encodingName &&
                         (letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-');
  keep(value.clip, c);
  addToKey(value.key, c);
}

DeclarationRead fail(Declaration& d, Position at, Fault fault) {
  d.fault = std::move(fault);
  d.faultAt = at;
  return DeclarationRead::Failed;
}

// The fault carries d.part as it stands, so between parts it names the part read last.
DeclarationRead failAt(Declaration& d, Position at, FaultKind kind) {
  return fail(d, at, {.kind = kind, .part = d.part});
}

// The part a name names; End for a name that is none of them.
DeclarationPart partNamed(std::string_view name) {
  constexpr std::pair<std::string_view, DeclarationPart> parts[] = {
      {"version", DeclarationPart::Version},
      {"encoding", DeclarationPart::Encoding},
      {"standalone", DeclarationPart::Standalone}};
  for (const auto& [partName, part] : parts)
    if (name == partName)
      return part;
  return DeclarationPart::End;
}

// The part that comes before part, or after it, in the order the parts must come.
DeclarationPart partBefore(DeclarationPart part) {
  // Needs the values of DeclarationPart to run without gaps in the order of the grammar. It is
  // called on d.next only when a smaller part was just read, so it never steps below the first.
  return static_cast<DeclarationPart>(static_cast<unsigned char>(part) - 1);
}
// After standalone this has to give End, so that each real part that follows compares as too
// early.
DeclarationPart partAfter(DeclarationPart part) {
  return static_cast<DeclarationPart>(static_cast<unsigned char>(part) + 1);
}

// The name of a part, now read whole: which part it is, and whether it may come here.
DeclarationRead checkPartName(Declaration& d) {
  d.part = partNamed(d.name);
  if (d.part == DeclarationPart::End)
    return fail(d, d.partAt, {.kind = FaultKind::UnknownPart, .seen = d.name});
  // Comes before the order test, which would let a leading encoding through: it is greater than
  // next, just as a standalone that skips the optional encoding is.
  if (d.next == DeclarationPart::Version && d.part != DeclarationPart::Version)
    return failAt(d, d.partAt, FaultKind::VersionNotFirst);
  if (d.part < d.next) {
    // next stands one past the last part accepted. After version and encoding, a second encoding
    // equals before and is a repeat, while a second version is out of order, with encoding as the
    // later part.
    const DeclarationPart before = partBefore(d.next);
    if (d.part == before)
      return failAt(d, d.partAt, FaultKind::PartTwice);
    return fail(d, d.partAt,
                {.kind = FaultKind::PartOutOfOrder, .part = d.part, .laterPart = before});
  }
  // Tested last, so a wrong or misplaced name is reported ahead of the missing space, as readValue
  // clears spaced after each value.
  if (!d.spaced)
    return failAt(d, d.partAt, FaultKind::NoSpaceBeforePart);
  return DeclarationRead::On;
}

// Only encoding UTF-8 is read; a file in a wide encoding was refused by its first bytes.
DeclarationRead checkEncoding(Declaration& d) {
  const DeclarationValue& value = d.value;
  const EncodingNamed named = encodingNamed(value.clip, value.key);
  if (named == EncodingNamed::Utf8)
    return DeclarationRead::On;
  FaultKind kind = FaultKind::UnsupportedEncoding;
  // Goes ahead of the tests on named because the key drops ":". "utf:8" folds to "utf8" and would
  // pass for another name of UTF-8, though it is no encoding name at all.
  if (!value.encodingName)
    kind = FaultKind::NotAnEncodingName;
  else if (named == EncodingNamed::Wide)
    kind = FaultKind::WideEncodingDeclared;
  else if (named == EncodingNamed::OtherUtf8)
    kind = FaultKind::OtherNameOfUtf8;
  else if (named == EncodingNamed::Ascii)
    kind = FaultKind::NameOfAscii;
  return fail(d, d.valueAt, {.kind = kind, .seen = value.clip});
}

// Only version 1.0 is read, and standalone is "yes" or "no".
DeclarationRead checkPartValue(Declaration& d) {
  const std::string& value = d.value.clip;
  switch (d.part) {
  case DeclarationPart::Version:
    if (value != "1.0")
      return fail(d, d.valueAt, {.kind = FaultKind::UnsupportedVersion, .seen = value});
    break;
  case DeclarationPart::Encoding:
    return checkEncoding(d);
  case DeclarationPart::Standalone:
    // The comparison is exact, so "Yes" and "yes " are both refused.
    if (value != "yes" && value != "no")
      return fail(d, d.valueAt, {.kind = FaultKind::StandaloneValue, .seen = value});
    break;
  // Not reached from a name that was read, since checkPartName fails on End before any value
  // begins.
  case DeclarationPart::End:
    break;
  }
  return DeclarationRead::On;
}

// c where a part's name or the "?>" belongs.
DeclarationRead unexpected(Declaration& d, Position at, char c) {
  return fail(d, at,
              {.kind = FaultKind::UnexpectedCharacter,
               .part = d.next,
               .byte = static_cast<unsigned char>(c)});
}

DeclarationRead readBeforePart(Declaration& d, Position at, char c) {
  if (isXmlSpace(c)) {
    d.spaced = true;
    return DeclarationRead::On;
  }
  // Set for a "?" as well, because a fault found on the byte after it, or at the end of input, is
  // reported back at the "?".
  d.partAt = at;
  if (c == '?')
    d.step = DeclarationStep::Question;
  else if (mayStandInName(c)) {
    d.name.assign(1, c);
    d.step = DeclarationStep::PartName;
  } else
    return unexpected(d, at, c);
  return DeclarationRead::On;
}

DeclarationRead readAfterQuestion(Declaration& d, char c) {
  // The fault shows the "?" rather than c: it is the byte that has no place here unless ">"
  // follows at once.
  if (c != '>')
    return unexpected(d, d.partAt, '?');
  // next has not moved, so no part was accepted, as in "<?xml ?>".
  if (d.next == DeclarationPart::Version)
    return failAt(d, d.partAt, FaultKind::NoVersion);
  return DeclarationRead::Over;
}

DeclarationRead readValue(Declaration& d, char c) {
  // Only the quote that opened the value ends it; the other kind is kept as part of the value.
  if (c != d.quote) {
    addToValue(d.value, c);
    return DeclarationRead::On;
  }
  if (const DeclarationRead checked = checkPartValue(d); checked != DeclarationRead::On)
    return checked;
  d.next = partAfter(d.part);
  // The space before this part must not count for the next one, or version="1.0"encoding= would
  // pass.
  d.spaced = false;
  d.step = DeclarationStep::Space;
  return DeclarationRead::On;
}

} // namespace

DeclarationRead readInDeclaration(Declaration& d, Position at, char c) {
  switch (d.step) {
  case DeclarationStep::Space:
    return readBeforePart(d, at, c);
  case DeclarationStep::Question:
    return readAfterQuestion(d, c);
  case DeclarationStep::PartName:
    if (mayStandInName(c)) {
      keep(d.name, c);
      return DeclarationRead::On;
    }
    // c has already ended the name, so the name is judged first and c is then read again as the
    // byte after it. The call goes one level deep, as step is no longer PartName: the "=" of
    // "version=" leads straight to AfterEquals.
    if (const DeclarationRead checked = checkPartName(d); checked != DeclarationRead::On)
      return checked;
    d.step = DeclarationStep::BeforeEquals;
    return readInDeclaration(d, at, c);
  case DeclarationStep::BeforeEquals:
    if (c == '=')
      d.step = DeclarationStep::AfterEquals;
    else if (!isXmlSpace(c))
      return failAt(d, at, FaultKind::NoEquals);
    return DeclarationRead::On;
  case DeclarationStep::AfterEquals:
    if (c == '"' || c == '\'') {
      d.quote = c;
      d.quoteAt = at;
      // The quote is one character wide, so the value starts one column on.
      d.valueAt = {at.line, at.column + 1};
      // Clears what the previous part's value left behind, including its key and clip.
      d.value = {};
      d.step = DeclarationStep::Value;
    } else if (!isXmlSpace(c))
      return failAt(d, at, FaultKind::UnquotedValue);
    return DeclarationRead::On;
  case DeclarationStep::Value:
    return readValue(d, c);
  }
  return DeclarationRead::On;
}

void endInDeclaration(Declaration& d, Position at) {
  switch (d.step) {
  case DeclarationStep::Space:
    failAt(d, at, FaultKind::UnclosedDeclaration);
    return;
  case DeclarationStep::Question:
    unexpected(d, d.partAt, '?');
    return;
  case DeclarationStep::PartName:
    // A name cut off by the end is judged as if whole: "versio" is an unknown part, while
    // "version" in its place only lacks its "=".
    if (checkPartName(d) == DeclarationRead::On)
      failAt(d, at, FaultKind::NoEquals);
    return;
  case DeclarationStep::BeforeEquals:
    failAt(d, at, FaultKind::NoEquals);
    return;
  case DeclarationStep::AfterEquals:
    failAt(d, at, FaultKind::UnquotedValue);
    return;
  case DeclarationStep::Value:
    // Points at the opening quote, not at the end of the input.
    failAt(d, d.quoteAt, FaultKind::UnclosedValue);
    return;
  }
}

} // namespace tbx2glossary::detail
