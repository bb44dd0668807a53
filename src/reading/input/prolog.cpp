#include "reading/input/prolog.hpp"

#include "reading/outcome/messages.hpp"
#include "text/xml_chars.hpp"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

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

// Adds to declared the name of a general entity whose declaration begins at at ("<!ENTITY");
// a parameter entity ("<!ENTITY %") can never be referred to from the document.
void noteEntity(std::string_view data, size_t at, std::vector<std::string>& declared) {
  size_t i = at + 8;
  const size_t spaceAt = i;
  while (i < data.size() && isXmlSpace(data[i]))
    ++i;
  if (i == spaceAt || i >= data.size() || !mayBeginName(data[i]))
    return;
  const size_t nameAt = i;
  while (i < data.size() && mayStandInName(data[i]))
    ++i;
  declared.emplace_back(data.substr(nameAt, i - nameAt));
}

// Offset just past a document type declaration starting at at. Its internal subset is
// passed over unread, so nothing declared in it can ever be expanded; the names of the
// entities it declares go to declared, when given.
size_t skipDoctype(std::string_view data, size_t at, std::vector<std::string>* declared) {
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
    else if (inSubset && declared && startsWith(data, i, "<!ENTITY"))
      noteEntity(data, i, *declared), i += 8;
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

// An XML declaration (or one misplaced) begins at at: "<?xml" and then white space or "?>".
bool isDeclaration(std::string_view data, size_t at) {
  return startsWith(data, at, "<?xml") &&
         (startsWith(data, at + 5, "?>") || (at + 5 < data.size() && isXmlSpace(data[at + 5])));
}

bool isWideName(std::string_view encoding) {
  for (const std::string_view wide :
       {"UTF-16", "UTF-16BE", "UTF-16LE", "UTF-32", "UTF-32BE", "UTF-32LE", "UCS-2", "UCS-4",
        "ISO-10646-UCS-2", "ISO-10646-UCS-4", "UNICODE"})
    if (equalsIgnoringCase(encoding, wide))
      return true;
  return false;
}

// EncName: a letter, then letters, digits, ".", "_" and "-".
bool isEncodingName(std::string_view value) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return !value.empty() && letter(value[0]) && std::all_of(value.begin(), value.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

// The name with letters made small and the punctuation encoding names vary in left out:
// "UTF_8", "utf8" and "UTF-8" all come to "utf8".
std::string folded(std::string_view name) {
  std::string key;
  for (const char c : name)
    if (c != '-' && c != '_' && c != '.' && c != ':')
      key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

// What an encoding name means when the file's bytes are read as they stand once the
// declaration says "UTF-8": another name of UTF-8, or of US-ASCII, which UTF-8 contains;
// nullptr for any other name.
const char* meaningAsUtf8(std::string_view encoding) {
  const std::string key = folded(encoding);
  for (const std::string_view utf8 :
       {"utf8", "csutf8", "unicode11utf8", "unicode20utf8", "xunicode20utf8"})
    if (key == utf8)
      return "another name of UTF-8";
  for (const std::string_view ascii :
       {"ascii", "usascii", "csascii", "isoir6", "ansix341968", "ansix341986", "iso646irv1991",
        "iso646us", "us", "ibm367", "cp367"})
    if (key == ascii)
      return "a name of ASCII, which UTF-8 contains";
  return nullptr;
}

ReadOutcome malformed(std::string_view data, size_t at, const std::string& what) {
  return failAt(data, at, "malformed XML declaration: " + what);
}

ReadOutcome checkEncoding(std::string_view data, size_t valueAt, std::string_view value,
                          ConversionAdvice advice) {
  if (equalsIgnoringCase(value, "UTF-8"))
    return {};
  const std::string shown = printable(value);
  if (!isEncodingName(value))
    return malformed(data, valueAt, "\"" + shown + "\" is not an encoding name");
  // The file is read as UTF-8 only when its first bytes showed no wide encoding.
  if (isWideName(value))
    return failAt(data, valueAt,
                  "the declaration names encoding \"" + shown +
                      "\", but the file's bytes are not " + shown +
                      ": if the file is UTF-8, change the declaration to encoding=\"UTF-8\"");
  if (const char* meaning = meaningAsUtf8(value))
    return failAt(data, valueAt,
                  "unsupported encoding name \"" + shown + "\" (" + meaning + ")" +
                      ": only the name UTF-8 is read; the bytes need no conversion, only the "
                      "declaration must change, to encoding=\"UTF-8\"");
  return failAt(data, valueAt,
                "unsupported encoding \"" + shown + "\": only UTF-8 is read; convert the file (" +
                    conversionWords(advice, shown) +
                    ") and change its declaration to encoding=\"UTF-8\"");
}

// The parts of an XML declaration, in the order they must come.
constexpr std::string_view declarationParts[] = {"version", "encoding", "standalone"};

size_t skipSpace(std::string_view data, size_t i) {
  while (i < data.size() && isXmlSpace(data[i]))
    ++i;
  return i;
}

// One part of an XML declaration as written: name, =, and a quoted value.
struct DeclarationPart {
  size_t kind = 0; // its index in declarationParts
  std::string_view name;
  size_t valueAt = 0;
  std::string_view value;
  size_t end = 0; // just past the closing quote
};

// text in double quotes, as a message may quote it.
std::string quoted(std::string_view text) {
  std::string shown = "\"";
  shown += printable(text);
  shown += '"';
  return shown;
}

// Reads the name of a part at at and tells which part it is. next is the first of
// declarationParts that may still come, and spaced whether white space stands before at.
ReadOutcome readPartName(std::string_view data, size_t at, size_t next, bool spaced,
                         DeclarationPart& part) {
  size_t i = at;
  while (i < data.size() && mayStandInName(data[i]))
    ++i;
  part.name = data.substr(at, i - at);
  part.end = i;
  const std::string name(part.name);
  if (name.empty()) {
    constexpr const char* expected[] = {"version", "encoding, standalone or ?>", "standalone or ?>",
                                        "?>"};
    return malformed(data, at,
                     quoted(data.substr(at, 1)) + " where " + expected[next] + " belongs");
  }
  part.kind = static_cast<size_t>(
      std::find(std::begin(declarationParts), std::end(declarationParts), part.name) -
      std::begin(declarationParts));
  if (part.kind == 3)
    return malformed(data, at,
                     quoted(name) +
                         " is not allowed: only version, encoding and standalone are, in that "
                         "order");
  if (next == 0 && part.kind != 0)
    return malformed(data, at, "version is required and must come first");
  if (part.kind < next)
    return malformed(data, at,
                     part.kind + 1 == next
                         ? name + " is given twice"
                         : name + " must come before " + std::string(declarationParts[next - 1]));
  if (!spaced)
    return malformed(data, at, "white space is needed before " + name);
  return {};
}

// Reads what follows the name of part: white space, =, white space and the quoted value.
ReadOutcome readPartValue(std::string_view data, DeclarationPart& part) {
  const std::string name(part.name);
  size_t i = skipSpace(data, part.end);
  if (i >= data.size() || data[i] != '=')
    return malformed(data, i, "= is needed after " + name);
  i = skipSpace(data, i + 1);
  if (i >= data.size() || (data[i] != '"' && data[i] != '\''))
    return malformed(data, i, "the value of " + name + " must be quoted");
  const size_t close = data.find(data[i], i + 1);
  if (close == std::string_view::npos)
    return malformed(data, i, "the quote of the value of " + name + " is never closed");
  part.valueAt = i + 1;
  part.value = data.substr(part.valueAt, close - part.valueAt);
  part.end = close + 1;
  return {};
}

// Only version 1.0 and encoding UTF-8 are read, and standalone is "yes" or "no".
ReadOutcome checkPartValue(std::string_view data, const DeclarationPart& part,
                           ConversionAdvice advice) {
  const std::string_view value = part.value;
  if (part.kind == 0 && value != "1.0")
    return failAt(data, part.valueAt,
                  "unsupported XML version \"" + printable(value) + "\": only 1.0 is read");
  if (part.kind == 1)
    return checkEncoding(data, part.valueAt, value, advice);
  if (part.kind == 2 && value != "yes" && value != "no")
    return malformed(data, part.valueAt,
                     "standalone must be \"yes\" or \"no\", not \"" + printable(value) + "\"");
  return {};
}

// Reads the XML declaration at at by its grammar (XML 1.0, production 23): "<?xml", version,
// an optional encoding, an optional standalone of "yes" or "no", each once and in that order,
// each after white space, with = and a quoted value; then optional white space and "?>". Only
// version 1.0 and encoding UTF-8 are read. On success end is the offset just past "?>".
ReadOutcome readDeclaration(std::string_view data, size_t at, size_t& end,
                            ConversionAdvice advice) {
  size_t next = 0; // the first of declarationParts that may still come
  for (size_t i = at + 5;;) {
    const size_t partAt = skipSpace(data, i);
    if (startsWith(data, partAt, "?>")) {
      if (next == 0)
        return malformed(data, partAt, "version is required");
      end = partAt + 2;
      return {};
    }
    if (partAt >= data.size())
      return malformed(data, partAt, "the file ends before its closing ?>");
    DeclarationPart part;
    if (ReadOutcome name = readPartName(data, partAt, next, partAt != i, part); !name.ok())
      return name;
    if (ReadOutcome value = readPartValue(data, part); !value.ok())
      return value;
    if (ReadOutcome checked = checkPartValue(data, part, advice); !checked.ok())
      return checked;
    next = part.kind + 1;
    i = part.end;
  }
}

// Whether data, without a byte-order mark, begins as XML does in an encoding of width bytes a
// character: white space, then "<" and the character after it, each an ASCII character with
// the zero bytes of that encoding around it.
bool beginsInUnits(std::string_view data, size_t width, bool bigEndian) {
  const auto ascii = [&](size_t at, char& c) {
    if (at + width > data.size())
      return false;
    const size_t low = bigEndian ? at + width - 1 : at;
    for (size_t k = at; k < at + width; ++k)
      if (k != low && data[k] != '\0')
        return false;
    c = data[low];
    return c != '\0' && static_cast<unsigned char>(c) < 0x80;
  };
  size_t i = 0;
  char c = 0;
  while (ascii(i, c) && isXmlSpace(c))
    i += width;
  char next = 0;
  return ascii(i, c) && c == '<' && ascii(i + width, next);
}

// "UTF-16" or "UTF-32" when the first bytes of data show one (a byte-order mark, or the zero
// bytes of its first characters: UTF-8 XML never holds a zero byte), else nullptr. A zero
// byte that does not fit that pattern is a stray byte, passed over with the rest of the
// prolog.
const char* wideEncoding(std::string_view data) {
  if (startsWith(data, 0, std::string_view("\0\0\xFE\xFF", 4)) ||
      startsWith(data, 0, std::string_view("\xFF\xFE\0\0", 4)) || beginsInUnits(data, 4, true) ||
      beginsInUnits(data, 4, false))
    return "UTF-32";
  if (startsWith(data, 0, "\xFE\xFF") || startsWith(data, 0, "\xFF\xFE") ||
      beginsInUnits(data, 2, true) || beginsInUnits(data, 2, false))
    return "UTF-16";
  return nullptr;
}

} // namespace

ReadOutcome findRoot(std::string_view data, size_t& root, std::vector<std::string>* declared,
                     ConversionAdvice advice) {
  if (data.empty()) {
    ReadOutcome empty =
        failedAt(1, 1, "the file is empty: expected a term base with root element <martif>");
    empty.cause = LikelyCause::CutShort;
    return empty;
  }
  if (const char* wide = wideEncoding(data))
    return failedAt(1, 1,
                    "the file is " + std::string(wide) +
                        ": only UTF-8 is read; convert the file (" + conversionWords(advice, wide) +
                        ") and change its declaration, if any, to encoding=\"UTF-8\"");
  size_t i = startsWith(data, 0, "\xEF\xBB\xBF") ? 3 : 0;
  if (isDeclaration(data, i))
    if (ReadOutcome declaration = readDeclaration(data, i, i, advice); !declaration.ok())
      return declaration;
  while (i < data.size()) {
    const size_t open = data.find('<', i);
    if (open == std::string_view::npos)
      break;
    if (startsWith(data, open, "<!--"))
      i = skipPast(data, open + 4, "-->");
    else if (isDeclaration(data, open))
      return failAt(data, open, "an XML declaration may stand only at the start of the file");
    else if (startsWith(data, open, "<?"))
      i = skipPast(data, open + 2, "?>");
    else if (startsWith(data, open, "<!DOCTYPE"))
      i = skipDoctype(data, open, declared);
    else if (open + 1 < data.size() && mayBeginName(data[open + 1])) {
      root = open;
      return {};
    } else
      i = open + 1;
  }
  return failAt(data, data.size(), "no root element: expected a term base with root <martif>");
}
