#include "termbase.hpp"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Where the reader stands: the record whose element is open, or a string field's element.
enum class Place : unsigned char {
  Root,
  Martif,
  Text,
  Body,
  TermEntry,
  LangSet,
  DescripGrp,
  Ntig,
  TermGrp,
  Field,
  Done,
};

struct Reader {
  XML_Parser parser = nullptr;
  Martif* martif = nullptr;
  Place place = Place::Root;
  // While place is Field: the string being filled, and the place to return to.
  std::string* field = nullptr;
  Place fieldParent = Place::Root;
  // Depth inside elements that bind to nothing; everything in them is passed over.
  unsigned long skip = 0;
  bool inEntry = false;
  bool failed = false;
  // The qualified names of the open elements, end to end, and where each ends: only an error
  // message reads them, but by then the parsed input may be gone.
  std::string openNames;
  std::vector<size_t> openEnds;
  // Takes a root of any name in place of <martif> (the XML conformance test needs it).
  bool anyRoot = false;
  ReadOutcome failure;
};

// A position in the buffer, 1-based, with line ends counted as the XML reader counts them.
struct Position {
  unsigned long line = 1;
  unsigned long column = 1;
};

Position positionAt(std::string_view data, size_t offset) {
  Position pos;
  size_t i = 0;
  if (data.substr(0, 3) == "\xEF\xBB\xBF")
    i = 3;
  for (; i < offset && i < data.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < offset && data[i + 1] == '\n')
        ++i;
      ++pos.line;
      pos.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++pos.column;
    }
  }
  return pos;
}

ReadOutcome failAt(std::string_view data, size_t offset, std::string message) {
  const Position pos = positionAt(data, offset);
  return ReadOutcome{false, pos.line, pos.column, std::move(message)};
}

std::string_view localName(const XML_Char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// name as a message may quote it: whole when short, else its first characters.
std::string shownName(std::string_view name) {
  constexpr size_t most = 60;
  if (name.size() <= most)
    return std::string(name);
  size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(name.substr(0, cut)) + "...";
}

// What a root other than <martif> says about the file, and what to do about it.
std::string wrongRoot(const XML_Char* name) {
  const std::string_view local = localName(name);
  const std::string message = "root element is <" + shownName(name) + ">, expected <martif>";
  if (equalsIgnoringCase(local, "tbx"))
    return message + ": a TBX 2019 (TBX v3) document? only TBX 2008 term bases (root <martif>) "
                     "are read; export the term base as TBX 2008";
  if (equalsIgnoringCase(local, "html"))
    return message + ": an HTML page, not a term base; save the .tbx file itself";
  return message + ": not a TBX term base";
}

const XML_Char* attribute(const XML_Char** atts, std::string_view name) {
  for (; *atts; atts += 2)
    if (name == atts[0])
      return atts[1];
  return nullptr;
}

void setAttribute(std::string& field, const XML_Char** atts, std::string_view name) {
  if (const XML_Char* value = attribute(atts, name))
    field = value;
}

void fail(Reader& r, std::string message) {
  const XML_Size line = XML_GetCurrentLineNumber(r.parser);
  const XML_Size column = XML_GetCurrentColumnNumber(r.parser);
  r.failed = true;
  r.failure = ReadOutcome{false, line, column + 1, std::move(message)};
  XML_StopParser(r.parser, XML_FALSE);
}

void enterField(Reader& r, std::string& field, Place parent) {
  // A repeated string element keeps only the text of its last occurrence.
  field.clear();
  r.field = &field;
  r.fieldParent = parent;
  r.place = Place::Field;
}

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** atts) {
  Reader& r = *static_cast<Reader*>(userData);
  try {
    r.openNames += name;
    r.openEnds.push_back(r.openNames.size());
  } catch (const std::bad_alloc&) {
    return fail(r, "out of memory");
  }
  if (r.skip != 0) {
    ++r.skip;
    return;
  }
  const std::string_view local = localName(name);
  Martif& m = *r.martif;
  try {
    switch (r.place) {
    case Place::Root:
      if (local != "martif" && !r.anyRoot)
        return fail(r, wrongRoot(name));
      m.XMLName.Local = "martif";
      setAttribute(m.Type, atts, "type");
      setAttribute(m.XMLLang, atts, "xml:lang");
      r.place = Place::Martif;
      return;
    case Place::Martif:
      if (local == "martifHeader")
        return enterField(r, m.MartifHeader, Place::Martif);
      if (local == "text") {
        m.MartifText.XMLName.Local = "text";
        r.place = Place::Text;
        return;
      }
      break;
    case Place::Text:
      if (local == "body") {
        m.MartifText.MartifBody.XMLName.Local = "body";
        r.place = Place::Body;
        return;
      }
      break;
    case Place::Body:
      if (local == "termEntry") {
        TermEntry& entry = m.MartifText.MartifBody.TermEntries.emplace_back();
        r.inEntry = true;
        entry.XMLName.Local = "termEntry";
        setAttribute(entry.Id, atts, "id");
        r.place = Place::TermEntry;
        return;
      }
      break;
    case Place::TermEntry:
      if (local == "langSet") {
        std::vector<LangSet>& sets = m.MartifText.MartifBody.TermEntries.back().LangSets;
        // Nearly every entry has a source and a target: allocate both at once.
        if (sets.empty())
          sets.reserve(2);
        LangSet& set = sets.emplace_back();
        set.XMLName.Local = "langSet";
        setAttribute(set.Lang, atts, "xml:lang");
        r.place = Place::LangSet;
        return;
      }
      break;
    case Place::LangSet: {
      LangSet& set = m.MartifText.MartifBody.TermEntries.back().LangSets.back();
      if (local == "descripGrp") {
        set.DGrp.XMLName.Local = "descripGrp";
        r.place = Place::DescripGrp;
        return;
      }
      if (local == "ntig") {
        set.Ntg.XMLName.Local = "ntig";
        r.place = Place::Ntig;
        return;
      }
      break;
    }
    case Place::DescripGrp:
      if (local == "descrip")
        return enterField(
            r, m.MartifText.MartifBody.TermEntries.back().LangSets.back().DGrp.Description,
            Place::DescripGrp);
      break;
    case Place::Ntig:
      if (local == "termGrp") {
        m.MartifText.MartifBody.TermEntries.back().LangSets.back().Ntg.TermGroup.XMLName.Local =
            "termGrp";
        r.place = Place::TermGrp;
        return;
      }
      break;
    case Place::TermGrp: {
      TermGrp& group = m.MartifText.MartifBody.TermEntries.back().LangSets.back().Ntg.TermGroup;
      if (local == "term")
        return enterField(r, group.Term, Place::TermGrp);
      if (local == "termNote")
        return enterField(r, group.TermNote, Place::TermGrp);
      break;
    }
    case Place::Field:
    case Place::Done:
      break;
    }
  } catch (const std::bad_alloc&) {
    return fail(r, "out of memory");
  }
  r.skip = 1;
}

void XMLCALL onEnd(void* userData, const XML_Char*) {
  Reader& r = *static_cast<Reader*>(userData);
  r.openEnds.pop_back();
  r.openNames.resize(r.openEnds.empty() ? 0 : r.openEnds.back());
  if (r.skip != 0) {
    --r.skip;
    return;
  }
  switch (r.place) {
  case Place::Field:
    r.field = nullptr;
    r.place = r.fieldParent;
    return;
  case Place::Martif:
    // Whatever follows the root's end tag is not looked at.
    r.place = Place::Done;
    XML_StopParser(r.parser, XML_FALSE);
    return;
  case Place::Text:
    r.place = Place::Martif;
    return;
  case Place::Body:
    r.place = Place::Text;
    return;
  case Place::TermEntry:
    r.inEntry = false;
    r.place = Place::Body;
    return;
  case Place::LangSet:
    r.place = Place::TermEntry;
    return;
  case Place::DescripGrp:
  case Place::Ntig:
    r.place = Place::LangSet;
    return;
  case Place::TermGrp:
    r.place = Place::Ntig;
    return;
  case Place::Root:
  case Place::Done:
    return;
  }
}

void XMLCALL onText(void* userData, const XML_Char* s, int len) {
  Reader& r = *static_cast<Reader*>(userData);
  // expat may hand one text node over in several calls: append, never assign.
  if (r.field && r.skip == 0) {
    try {
      r.field->append(s, static_cast<size_t>(len));
    } catch (const std::bad_alloc&) {
      fail(r, "out of memory");
    }
  }
}

// Feeds data to parser in slices: expat takes an int length, and a slice it can parse in
// place spares it copying the document into a buffer of its own. Once expat is past a
// slice, parsed hears of it: expat keeps its own copy of a token left unfinished.
// A handler that stops the parser makes the current call fail with XML_ERROR_ABORTED.
// expat scans a token left unfinished again from its start with each call, so while one is
// pending the next slice is made as long as it: a huge token then costs linear time, not
// quadratic.
XML_Status parseAll(XML_Parser parser, std::string_view data, const ParsedInput& parsed) {
  constexpr size_t slice = size_t{1} << 20;
  // expat's buffer, holding the pending token and the next slice, cannot grow past 1 GiB.
  constexpr size_t most = size_t{1} << 30;
  const std::string_view all = data;
  size_t pending = 0;
  for (;;) {
    const size_t room = pending + 2 * slice < most ? most - pending - slice : 0;
    const size_t n = std::min(data.size(), std::max(slice, std::min(pending, room)));
    const bool last = n == data.size();
    if (XML_Parse(parser, data.data(), static_cast<int>(n), last) == XML_STATUS_ERROR)
      return XML_STATUS_ERROR;
    data.remove_prefix(n);
    if (last)
      return XML_STATUS_OK;
    const XML_Index at = XML_GetCurrentByteIndex(parser);
    const size_t done = all.size() - data.size();
    const size_t parsedUpTo = at < 0 ? 0 : std::min(done, static_cast<size_t>(at));
    pending = done - parsedUpTo;
    if (parsed)
      parsed(all.substr(0, parsedUpTo));
  }
}

bool validUtf8At(std::string_view data, size_t i) {
  const auto byte = [&](size_t k) -> unsigned {
    return k < data.size() ? static_cast<unsigned char>(data[k]) : 0;
  };
  const unsigned c = byte(i);
  if (c < 0x80)
    return true;
  size_t n;
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF)
    n = 1;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 2;
    if (c == 0xE0)
      lo = 0xA0;
    if (c == 0xED)
      hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 3;
    if (c == 0xF0)
      lo = 0x90;
    if (c == 0xF4)
      hi = 0x8F;
  } else
    return false;
  if (byte(i + 1) < lo || byte(i + 1) > hi)
    return false;
  for (size_t k = 2; k <= n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80)
      return false;
  return true;
}

// What is wrong at offset at of doc, where innermost is the element open there.
std::string describe(XML_Error code, std::string_view doc, size_t at, std::string_view innermost) {
  switch (code) {
  case XML_ERROR_TAG_MISMATCH:
    return innermost.empty() ? "mismatched end tag"
                             : "mismatched end tag: expected </" + shownName(innermost) + ">";
  case XML_ERROR_NO_ELEMENTS:
    return innermost.empty()
               ? "the document ends before the root element closes"
               : "the document ends before the end tag </" + shownName(innermost) + ">";
  case XML_ERROR_INVALID_TOKEN:
    // Whole characters from the fault on: a continuation byte is no fault of its own.
    for (size_t i = at, n = 0; i < doc.size() && n < 4; ++n) {
      if (!validUtf8At(doc, i))
        return "invalid UTF-8 byte sequence: the file must be UTF-8";
      const unsigned char c = static_cast<unsigned char>(doc[i]);
      i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    return "not well-formed: a character or markup that XML does not allow here";
  case XML_ERROR_UNCLOSED_TOKEN:
    return "the document ends inside unfinished markup";
  case XML_ERROR_PARTIAL_CHAR:
    return "the document ends in the middle of a character";
  case XML_ERROR_UNCLOSED_CDATA_SECTION:
    return "the document ends inside a CDATA section";
  case XML_ERROR_UNDEFINED_ENTITY:
    return "undefined entity reference: only &lt; &gt; &amp; &apos; &quot; and character "
           "references are read";
  case XML_ERROR_BAD_CHAR_REF:
    return "character reference to a character that XML does not allow";
  case XML_ERROR_DUPLICATE_ATTRIBUTE:
    return "duplicate attribute";
  case XML_ERROR_MISPLACED_XML_PI:
    return "an XML declaration may stand only at the start of the file";
  case XML_ERROR_NO_MEMORY:
    return "out of memory";
  default:
    return std::string("not well-formed: ") + XML_ErrorString(code);
  }
}

bool startsWith(std::string_view data, size_t at, std::string_view prefix) {
  return data.substr(at, prefix.size()) == prefix;
}

// Offset just past the first occurrence of end at or after from, or the end of data.
size_t skipPast(std::string_view data, size_t from, std::string_view end) {
  const size_t at = data.find(end, from);
  return at == std::string_view::npos ? data.size() : at + end.size();
}

size_t skipQuoted(std::string_view data, size_t at) {
  return skipPast(data, at + 1, data.substr(at, 1));
}

// Offset just past a document type declaration starting at at. Its internal subset is
// passed over unread, so nothing declared in it can ever be expanded.
size_t skipDoctype(std::string_view data, size_t at) {
  size_t i = at + 9;
  bool inSubset = false;
  while (i < data.size()) {
    const char c = data[i];
    if (c == '"' || c == '\'')
      i = skipQuoted(data, i);
    else if (inSubset && startsWith(data, i, "<!--"))
      i = skipPast(data, i + 4, "-->");
    else if (inSubset && startsWith(data, i, "<?"))
      i = skipPast(data, i + 2, "?>");
    else if (c == '[' && !inSubset)
      inSubset = true, ++i;
    else if (c == ']' && inSubset)
      inSubset = false, ++i;
    else if (c == '>' && !inSubset)
      return i + 1;
    else
      ++i;
  }
  return i;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// value as a message may quote it: on one line, in printable ASCII and not too long.
std::string printable(std::string_view value) {
  constexpr size_t most = 40;
  std::string shown;
  for (const char c : value.substr(0, most))
    shown += c >= ' ' && c <= '~' ? c : '?';
  if (value.size() > most)
    shown += "...";
  return shown;
}

// Checks version and encoding of the XML declaration in data[begin, end). A declaration too
// broken to read is passed over like the rest of the prolog.
ReadOutcome checkDeclaration(std::string_view data, size_t begin, size_t end) {
  size_t i = begin;
  for (;;) {
    while (i < end && isSpace(data[i]))
      ++i;
    const size_t nameStart = i;
    while (i < end && !isSpace(data[i]) && data[i] != '=')
      ++i;
    const std::string_view name = data.substr(nameStart, i - nameStart);
    while (i < end && isSpace(data[i]))
      ++i;
    if (name.empty() || i >= end || data[i] != '=')
      return {};
    ++i;
    while (i < end && isSpace(data[i]))
      ++i;
    if (i >= end || (data[i] != '"' && data[i] != '\''))
      return {};
    const size_t close = data.find(data[i], i + 1);
    if (close == std::string_view::npos || close > end)
      return {};
    const size_t valueAt = i + 1;
    const std::string_view value = data.substr(valueAt, close - valueAt);
    if (name == "version" && value != "1.0")
      return failAt(data, valueAt,
                    "unsupported XML version \"" + printable(value) + "\": only 1.0 is read");
    if (name == "encoding" && !equalsIgnoringCase(value, "UTF-8"))
      return failAt(data, valueAt,
                    "unsupported encoding \"" + printable(value) +
                        "\": only UTF-8 is read; save the file as UTF-8");
    i = close + 1;
  }
}

bool isNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

// "UTF-16" or "UTF-32" when the first bytes of data show one (a byte-order mark, or the zero
// bytes of the first characters: UTF-8 XML never holds a zero byte), else nullptr.
const char* wideEncoding(std::string_view data) {
  const auto zero = [&](size_t i) { return i < data.size() && data[i] == '\0'; };
  if (startsWith(data, 0, std::string_view("\0\0\xFE\xFF", 4)) ||
      startsWith(data, 0, std::string_view("\xFF\xFE\0\0", 4)) ||
      (data.size() >= 4 && zero(0) + zero(1) + zero(2) + zero(3) == 3))
    return "UTF-32";
  if (startsWith(data, 0, "\xFE\xFF") || startsWith(data, 0, "\xFF\xFE") ||
      (data.size() >= 2 && zero(0) != zero(1)))
    return "UTF-16";
  return nullptr;
}

// Finds the root element's start tag. Everything before it is passed over: a byte-order mark,
// whitespace, stray text, comments, processing instructions and a document type declaration;
// only the XML declaration is checked. On success outcome.ok holds and root is its offset.
ReadOutcome findRoot(std::string_view data, size_t& root) {
  if (data.empty())
    return {false, 1, 1, "the file is empty: expected a term base with root element <martif>"};
  if (const char* wide = wideEncoding(data))
    return {false, 1, 1,
            "the file is " + std::string(wide) + ": only UTF-8 is read; save the file as UTF-8"};
  size_t i = startsWith(data, 0, "\xEF\xBB\xBF") ? 3 : 0;
  if (startsWith(data, i, "<?xml") && i + 5 < data.size() && isSpace(data[i + 5])) {
    const size_t end = data.find("?>", i);
    const size_t declEnd = end == std::string_view::npos ? data.size() : end;
    ReadOutcome declared = checkDeclaration(data, i + 5, declEnd);
    if (!declared.ok)
      return declared;
    i = std::min(data.size(), declEnd + 2);
  }
  while (i < data.size()) {
    const size_t open = data.find('<', i);
    if (open == std::string_view::npos)
      break;
    if (startsWith(data, open, "<!--"))
      i = skipPast(data, open + 4, "-->");
    else if (startsWith(data, open, "<?"))
      i = skipPast(data, open + 2, "?>");
    else if (startsWith(data, open, "<!DOCTYPE"))
      i = skipDoctype(data, open);
    else if (open + 1 < data.size() && isNameStart(data[open + 1])) {
      root = open;
      return {};
    } else
      i = open + 1;
  }
  return failAt(data, data.size(), "no root element: expected a term base with root <martif>");
}

ReadOutcome read(std::string_view data, Martif& martif, bool anyRoot, const ParsedInput& parsed) {
  size_t root = 0;
  if (ReadOutcome found = findRoot(data, root); !found.ok)
    return found;
  const std::string_view doc = data.substr(root);
  // Found now: once parsed, the input before the failure may be gone.
  const Position start = positionAt(data, root);

  Reader r;
  r.martif = &martif;
  r.anyRoot = anyRoot;
  r.parser = XML_ParserCreate("UTF-8");
  if (!r.parser)
    return failAt(data, root, "out of memory");
  XML_SetUserData(r.parser, &r);
  XML_SetElementHandler(r.parser, onStart, onEnd);
  XML_SetCharacterDataHandler(r.parser, onText);

  const XML_Status status = parseAll(r.parser, doc, parsed);
  ReadOutcome outcome;
  if (r.place == Place::Done) {
    // Stopped at the root's end tag.
  } else if (r.failed) {
    outcome = std::move(r.failure);
  } else if (status == XML_STATUS_ERROR) {
    const XML_Error code = XML_GetErrorCode(r.parser);
    const XML_Index at = XML_GetCurrentByteIndex(r.parser);
    outcome.ok = false;
    outcome.line = XML_GetCurrentLineNumber(r.parser);
    outcome.column = XML_GetCurrentColumnNumber(r.parser) + 1;
    const size_t innermost = r.openEnds.size() < 2 ? 0 : r.openEnds[r.openEnds.size() - 2];
    outcome.message = describe(code, doc, at < 0 ? doc.size() : static_cast<size_t>(at),
                               std::string_view(r.openNames).substr(innermost));
  } else {
    outcome = {false, XML_GetCurrentLineNumber(r.parser), XML_GetCurrentColumnNumber(r.parser) + 1,
               "the document ends before the root element closes"};
  }
  XML_ParserFree(r.parser);

  if (!outcome.ok) {
    // The entry being read when reading failed is incomplete: drop it.
    if (r.inEntry)
      martif.MartifText.MartifBody.TermEntries.pop_back();
    // expat counts from the root's start tag; the caller wants the whole buffer.
    if (outcome.line <= 1)
      outcome.column += start.column - 1;
    outcome.line += start.line - 1;
  }
  return outcome;
}

} // namespace

ReadOutcome readMartif(std::string_view data, Martif& martif, const ParsedInput& parsed) {
  return read(data, martif, false, parsed);
}

ReadOutcome readAnyRoot(std::string_view data, Martif& martif) {
  return read(data, martif, true, {});
}
