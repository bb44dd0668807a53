#include "reading/own_reader.hpp"

#include "reading/byte_scan_plain.hpp"
#include "reading/vector_scan.hpp"
#include "text/line_ends.hpp"
#include "text/utf8.hpp"
#include "text/xml_chars.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// How far a step took the reading: on, stopped by the binding (or by tick), or not sure.
enum class Go : unsigned char { On, Stop, NotSure };

unsigned char byte(char c) { return static_cast<unsigned char>(c); }

// An attribute while its tag is read: its value lies in the input, or, once rewritten, in
// the tag's buffer of values from at on.
struct PendingAttribute {
  std::string_view name;
  std::string_view value;
  bool rewritten = false;
  size_t at = 0;
};

template <typename Scan> struct Own {
  Events& e;
  std::string_view lead;
  std::string_view text;
  std::int64_t base = 0; // the offset in the document of the lead's first byte
  const std::function<bool(size_t)>& tick;

  // The buffer being read, lead or text, and the offset in the document of its first byte.
  const char* begin = nullptr;
  const char* p = nullptr;
  const char* end = nullptr;
  std::int64_t offset = 0;
  bool inText = false;
  const char* lastTick = nullptr;
  bool cancelled = false;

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
    if (to > from && takesText(e))
      characterData(e, std::string_view(from, static_cast<size_t>(to - from)));
    return e.stopped ? Go::Stop : Go::On;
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

  // The reference at p ('&'): what it stands for, into out; its length, 0 when not sure.
  size_t reference(char* out) {
    const char* q = p + 1;
    if (q < end && *q == '#') {
      ++q;
      const bool hex = q < end && *q == 'x';
      q += hex;
      std::uint32_t value = 0;
      const char* digits = q;
      for (; q < end && *q != ';'; ++q) {
        const char c = *q;
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
          digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
          digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
          digit = static_cast<unsigned>(c - 'A' + 10);
        else
          return 0;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF)
          return 0;
      }
      if (q == end || q == digits || !isXmlChar(value))
        return 0;
      p = q + 1;
      return utf8Encode(value, out);
    }
    const std::string_view rest(q, static_cast<size_t>(end - q));
    static constexpr std::array<std::pair<std::string_view, char>, 5> predefined{
        {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}}};
    for (const auto& [name, c] : predefined)
      if (rest.starts_with(name)) {
        p = q + name.size();
        out[0] = c;
        return 1;
      }
    return 0;
  }

  Go textRun() {
    const char* from = p;
    for (;;) {
      p += Scan::find(p, static_cast<size_t>(end - p), Stops{'<', '&', ']', '\r'});
      if (p == end || *p == '<')
        return emit(from, p);
      const unsigned char c = byte(*p);
      if (c >= 0x80) {
        if (character() == Go::NotSure)
          return Go::NotSure;
      } else if (c == ']') {
        if (end - p >= 3 && p[1] == ']' && p[2] == '>')
          return Go::NotSure; // "]]>" may not stand in text
        ++p;
      } else if (c == '&') {
        if (emit(from, p) == Go::Stop)
          return Go::Stop;
        char chars[4];
        const size_t n = reference(chars);
        if (n == 0)
          return Go::NotSure;
        if (emit(chars, chars + n) == Go::Stop)
          return Go::Stop;
        from = p;
      } else if (c == '\r') {
        if (lineEnd(from) == Go::Stop)
          return Go::Stop;
      } else {
        return Go::NotSure; // a control character
      }
    }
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

  // The value of an attribute, after its opening quote, up to and past the closing one.
  Go value(char quote, PendingAttribute& a) {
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

  Go startTag(const char* lt) {
    if (inText && p - lastTick >= std::ptrdiff_t{1} << 20) {
      lastTick = p;
      if (tick && !tick(0)) {
        cancelled = true;
        return Go::Stop;
      }
    }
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
      if (value(quote, a) == Go::NotSure)
        return Go::NotSure;
    }
    if (hasDuplicate())
      return Go::NotSure; // an attribute twice
    attributes.clear();
    for (const PendingAttribute& a : pending)
      attributes.push_back({a.name, a.value});
    fixRewrittenValues();
    const std::int64_t at = here(lt);
    startElement(e, element, attributes, at);
    if (e.stopped)
      return Go::Stop;
    if (empty) {
      endElement(e, at);
      return e.stopped ? Go::Stop : Go::On;
    }
    return Go::On;
  }

  bool hasDuplicate() {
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
  void fixRewrittenValues() {
    size_t next = values.size();
    for (size_t i = pending.size(); i-- > 0;)
      if (pending[i].rewritten) {
        attributes[i].value = std::string_view(values).substr(pending[i].at, next - pending[i].at);
        next = pending[i].at;
      }
  }

  Go endTag(const char* lt) {
    p += 2;
    const std::string_view element = name();
    skipSpace();
    if (element.empty() || p == end || *p != '>' || innermost(e.open) != element)
      return Go::NotSure;
    ++p;
    endElement(e, here(lt));
    return e.stopped ? Go::Stop : Go::On;
  }

  Go comment() {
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
        ++p;
      } else {
        return Go::NotSure;
      }
    }
  }

  Go cdata() {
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

  Go processingInstruction() {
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

  Go markup() {
    const char* lt = p;
    const std::string_view rest(p, static_cast<size_t>(end - p));
    if (rest.size() < 2)
      return Go::NotSure;
    switch (rest[1]) {
    case '/':
      return endTag(lt);
    case '?':
      return processingInstruction();
    case '!':
      if (rest.starts_with("<!--"))
        return comment();
      if (rest.starts_with("<![CDATA["))
        return cdata();
      return Go::NotSure;
    default:
      return startTag(lt);
    }
  }

  // Reads buffer, whose first byte is at offset in the document, to its end.
  Go read(std::string_view buffer, std::int64_t at) {
    begin = p = buffer.data();
    end = p + buffer.size();
    offset = at;
    lastTick = p;
    while (p < end) {
      // Text stands only inside the root.
      const Go go = *p == '<' ? markup() : noneOpen(e.open) ? Go::NotSure : textRun();
      if (go != Go::On)
        return go;
    }
    return Go::On;
  }

  OwnReading run() {
    Go go = read(lead, base);
    if (go == Go::On) {
      inText = true;
      go = read(text, base + static_cast<std::int64_t>(lead.size()));
    }
    OwnReading reading;
    if (cancelled) {
      reading.finished = true;
      reading.outcome = endedAs(Ended::cancelled);
      return reading;
    }
    // The end of the document before the root's end tag is a fault, expat's to tell.
    if (go != Go::Stop)
      return reading;
    // So is a fault the binding found; running out of memory or being cancelled is none.
    if (e.failure.ended == Ended::failed)
      return reading;
    reading.finished = true;
    reading.read = inText ? static_cast<size_t>(p - text.data()) : 0;
    reading.outcome = std::move(e.failure);
    return reading;
  }
};

// The position of the event being told, as expat counts: from the lead's first byte, with
// lines ended by LF, CR LF and a lone CR, and columns in characters.
template <typename Scan> Position where(Own<Scan>& own) {
  const size_t index = static_cast<size_t>(own.e.at - own.base);
  if (index < own.known) {
    own.known = 0;
    own.knownPosition = {};
  }
  const auto walk = [&](std::string_view buffer, size_t from, size_t to) {
    if (to <= from)
      return;
    const std::string_view part = buffer.substr(from, to - from);
    Position& pos = own.knownPosition;
    if (const std::uint64_t ends = Scan::lineEnds(part.data(), part.size()); ends == 0) {
      pos.column += characters(part);
    } else {
      pos.line += ends;
      pos.column = characters(part.substr(lastLineStart(part))) + 1;
    }
  };
  const size_t leadSize = own.lead.size();
  walk(own.lead, std::min(own.known, leadSize), std::min(index, leadSize));
  walk(own.text, std::max(own.known, leadSize) - leadSize, std::max(index, leadSize) - leadSize);
  own.known = index;
  return own.knownPosition;
}

template <typename Scan>
OwnReading readWith(Events& events, std::string_view lead, std::string_view text,
                    const std::function<bool(size_t)>& tick) {
  Own<Scan> own{.e = events,
                .lead = lead,
                .text = text,
                .base = events.watch ? events.watch->base : 0,
                .tick = tick};
  events.where = [&own] { return where(own); };
  OwnReading reading = own.run();
  events.where = nullptr;
  return reading;
}

} // namespace

OwnReading readOwn(Events& events, std::string_view lead, std::string_view text, bool plainScan,
                   const std::function<bool(size_t)>& tick) {
  return plainScan ? readWith<PlainScan>(events, lead, text, tick)
                   : readWith<VectorScan>(events, lead, text, tick);
}
