#include "reading/fast/skim.hpp"

#include "reading/fast/byte_scan_plain.hpp"
#include "reading/fast/vector_scan.hpp"
#include "reading/outcome/outcome.hpp"
#include "text/ascii_case.hpp"
#include "text/utf8.hpp"
#include "text/xml_chars.hpp"

namespace tbx2glossary::detail {

namespace {

// How far the scan of p[0, n) came: the token's end, its bytes read up to stop (the rest is
// carried to the next part: it may begin a "-->", a CR LF or a character the part cuts), or
// something a parser must judge.
struct Scanned {
  SkimEnd end = SkimEnd::More;
  std::size_t stop = 0;
};

template <typename Scan> Scanned scanTag(char& quote, const char* p, std::size_t n) {
  for (std::size_t i = 0;;) {
    const Stops stops = quote != 0 ? Stops{quote, '<', quote, quote} : Stops{'"', '\'', '>', '<'};
    i += Scan::find(p + i, n - i, stops);
    if (i == n)
      return {SkimEnd::More, n};
    const char c = p[i];
    if (c == '<')
      return {SkimEnd::NotSure, i};
    if (c == '>')
      return {SkimEnd::Done, i + 1};
    if (c == '\r' && i + 1 == n)
      return {SkimEnd::More, i}; // whether a LF follows decides how the line ends count
    if (c == '"' || c == '\'')
      quote = quote == 0 ? c : '\0';
    // Any other byte the scan stops at (one not ASCII, a control character) is the fast
    // reader's to judge once the tag is whole.
    ++i;
  }
}

template <typename Scan> Scanned scan(Skim& skim, const char* p, std::size_t n) {
  if (skim.kind == SkimKind::StartTag)
    return scanTag<Scan>(skim.quote, p, n);
  const bool comment = skim.kind == SkimKind::Comment;
  const Stops stops = comment ? Stops{'-', '-', '-', '-'} : Stops{'?', '?', '?', '?'};
  for (std::size_t i = 0;;) {
    i += Scan::find(p + i, n - i, stops);
    if (i == n)
      return {SkimEnd::More, n};
    const unsigned char c = static_cast<unsigned char>(p[i]);
    const std::size_t left = n - i;
    if (c == '-' || c == '?') {
      const std::size_t need = c == '-' ? 3 : 2;
      if (left < need)
        return {SkimEnd::More, i};
      if (c == '-' && p[i + 1] == '-')
        return p[i + 2] == '>' ? Scanned{SkimEnd::Done, i + 3} : Scanned{SkimEnd::NotSure, i};
      if (c == '?' && p[i + 1] == '>')
        return {SkimEnd::Done, i + 2};
      ++i;
    } else if (c >= 0x80) {
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      if (left < length)
        return {SkimEnd::More, i};
      const std::size_t got = xmlCharSequenceLength(p + i, left);
      if (got == 0)
        return {SkimEnd::NotSure, i};
      i += got;
    } else if (c == '\r') {
      // Whether a LF follows decides how the line ends count.
      if (left < 2)
        return {SkimEnd::More, i};
      ++i;
    } else {
      return {SkimEnd::NotSure, i};
    }
  }
}

// Counts the line ends and the last line's characters of bytes read over.
void count(Skim& skim, std::string_view bytes) {
  const std::uint64_t ends = skim.plainScan ? PlainScan::lineEnds(bytes.data(), bytes.size())
                                            : VectorScan::lineEnds(bytes.data(), bytes.size());
  if (ends == 0) {
    skim.lastLineCharacters += characters(bytes);
    return;
  }
  skim.lineEnds += ends;
  skim.lastLineCharacters = characters(bytes.substr(lastLineStart(bytes)));
}

// Reads bytes, counting what it read over; at is where it stopped.
SkimEnd skimBytes(Skim& skim, std::string_view bytes, std::size_t& at) {
  const Scanned s = skim.plainScan ? scan<PlainScan>(skim, bytes.data(), bytes.size())
                                   : scan<VectorScan>(skim, bytes.data(), bytes.size());
  count(skim, bytes.substr(0, s.stop));
  at = s.stop;
  return s.end;
}

} // namespace

Position positionAfter(Position at, std::string_view bytes, bool plainScan) {
  const std::uint64_t ends = plainScan ? PlainScan::lineEnds(bytes.data(), bytes.size())
                                       : VectorScan::lineEnds(bytes.data(), bytes.size());
  if (ends == 0)
    return {at.line, at.column + characters(bytes)};
  return {at.line + ends, characters(bytes.substr(lastLineStart(bytes))) + 1};
}

bool startSkim(Skim& skim, std::string_view token, bool plainScan) {
  skim = Skim();
  skim.plainScan = plainScan;
  std::size_t from = 0;
  if (token.starts_with("<!--")) {
    from = 4;
  } else if (token.starts_with("<?")) {
    // The target, an ASCII name that is not "xml", then white space, as the fast reader
    // takes a processing instruction.
    skim.kind = SkimKind::Instruction;
    std::size_t end = 2;
    if (end == token.size() || !mayBeginName(token[end]) ||
        static_cast<unsigned char>(token[end]) >= 0x80)
      return false;
    while (end < token.size() && static_cast<unsigned char>(token[end]) < 0x80 &&
           mayStandInName(token[end]))
      ++end;
    if (end == token.size() || !isXmlSpace(token[end]) ||
        equalsIgnoringCase(token.substr(2, end - 2), "xml"))
      return false;
    from = end;
  } else if (token.size() >= 2 && token[0] == '<' && mayBeginName(token[1])) {
    skim.kind = SkimKind::StartTag;
    from = 1;
  } else {
    return false;
  }
  count(skim, token.substr(0, from));
  std::size_t at = 0;
  return skimPart(skim, token.substr(from), at) == SkimEnd::More;
}

SkimEnd skimPart(Skim& skim, std::string_view part, std::size_t& at) {
  std::size_t from = 0;
  if (!skim.carry.empty()) {
    // The carried bytes and enough of the part to judge them, a few bytes copied.
    const std::size_t carried = skim.carry.size();
    std::string joint = skim.carry;
    joint.append(part.substr(0, 8));
    skim.carry.clear();
    std::size_t stop = 0;
    const SkimEnd end = skimBytes(skim, joint, stop);
    if (end == SkimEnd::NotSure)
      return end;
    if (end == SkimEnd::Done) {
      at = stop - carried;
      return end;
    }
    if (stop < carried) {
      // The part is too short to judge the carried bytes: they are carried on, with it.
      skim.carry = joint.substr(stop);
      return SkimEnd::More;
    }
    from = stop - carried;
  }
  std::size_t stop = 0;
  const SkimEnd end = skimBytes(skim, part.substr(from), stop);
  at = from + stop;
  if (end == SkimEnd::More)
    skim.carry.assign(part.substr(at));
  return end;
}

} // namespace tbx2glossary::detail
