#pragma once

// The fast reader as it reads: its state, and the steps every part of it takes (where
// an event stands, characters that are not ASCII, text told, line ends, names and white
// space). The parts are fast_text.hpp, fast_tags.hpp and fast_markup.hpp; fast_reader.cpp reads
// with them. A template over the scan (byte_scan.hpp), all of it in the one file that
// includes these headers, so that every step is inlined as one reader; hence also the
// unnamed namespace, as in that file.

#include "reading/events/events.hpp"
#include "reading/fast/byte_scan.hpp"
#include "reading/fast/fast_reader.hpp"
#include "text/utf8.hpp"
#include "text/xml_chars.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

namespace {

// How far a step took the reading: on, stopped by the events (or by tick), or not sure.
enum class Go : unsigned char { On, Stop, NotSure };

inline unsigned char byte(char c) { return static_cast<unsigned char>(c); }

// An attribute while its tag is read: its value lies in the input, or, once rewritten, in
// the tag's buffer of values from at on.
struct PendingAttribute {
  std::string_view name;
  std::string_view value;
  bool rewritten = false;
  size_t at = 0;
};

template <typename Scan> struct Fast {
  EventListener& listener;
  std::string_view lead;
  std::string_view text;
  std::int64_t base = 0; // the offset in the document of the lead's first byte
  const std::function<bool()>& tick;

  // The buffer being read, lead or text, and the offset in the document of its first byte.
  const char* begin = nullptr;
  const char* p = nullptr;
  const char* end = nullptr;
  std::int64_t offset = 0;
  bool inText = false;
  const char* lastTick = nullptr;
  bool cancelled = false;
  // Reading a part of a stretch (readFastPart): the events told stand for exactly the bytes
  // before safe, a token's start or a point in text, where a parser may go on.
  bool part = false;
  const char* safe = nullptr;

  std::vector<PendingAttribute> pending{};
  std::vector<Attribute> attributes{};
  std::vector<std::string_view> names{}; // of the attributes, when many, sorted
  std::string values{};

  // The last position worked out, at index known of lead and text end to end.
  size_t known = 0;
  Position knownPosition{};

  std::int64_t here(const char* at) const { return offset + (at - begin); }

  Go character() {
    // A run of characters that are not ASCII: text in most scripts but Latin.
    while (p < end && byte(*p) >= 0x80) {
      const size_t n = xmlCharSequenceLength(p, static_cast<size_t>(end - p));
      if (n == 0)
        return Go::NotSure;
      p += n;
    }
    return Go::On;
  }

  Go emit(const char* from, const char* to) {
    if (to > from && takesText(listener))
      characterData(listener, std::string_view(from, static_cast<size_t>(to - from)));
    return listener.stopped ? Go::Stop : Go::On;
  }

  // At a CR in text that began at from: CR LF and a lone CR are one LF to the application.
  Go lineEnd(const char*& from) {
    static constexpr char lf = '\n';
    if (emit(from, p) == Go::Stop || emit(&lf, &lf + 1) == Go::Stop)
      return Go::Stop;
    ++p;
    if (p < end && *p == '\n')
      ++p;
    from = p;
    return Go::On;
  }

  std::string_view name() {
    const char* from = p;
    if (p == end || !(asciiNameClass[byte(*p)] & nameStart))
      return {};
    while (++p < end && (asciiNameClass[byte(*p)] & nameChar))
      ;
    // A name that goes on in other characters is expat's to judge.
    if (p < end && byte(*p) >= 0x80)
      return {};
    return {from, static_cast<size_t>(p - from)};
  }

  void skipSpace() {
    while (p < end && isXmlSpace(*p))
      ++p;
  }

  // Text and references (fast_text.hpp).
  size_t reference(char* out);
  Go textRun();

  // Tags and attributes (fast_tags.hpp).
  Go value(char quote, PendingAttribute& a);
  Go askToGoOn();
  Go attribute();
  Go startTag(const char* lt);
  bool hasDuplicate();
  void fixRewrittenValues();
  Go endTag(const char* lt);

  // Comments, CDATA sections and processing instructions (fast_markup.hpp).
  Go comment();
  Go cdata();
  bool cdataWhole() const;
  Go processingInstruction();

  // The reading itself (fast_reader.cpp).
  Go markup();
  Go read(std::string_view buffer, std::int64_t at);
  FastReading run();
};

} // namespace

} // namespace tbx2glossary::detail
