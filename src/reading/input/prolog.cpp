#include "reading/input/prolog.hpp"

#include "reading/outcome/messages.hpp"
#include "text/utf8.hpp"
#include "text/xml_chars.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

// The prolog is read byte by byte as the input arrives, so that a prolog of any length is read
// in the memory of a few small records: each construct (a comment, a processing instruction,
// the document type declaration, the XML declaration) is a step of the reading, and a word
// such as "<!DOCTYPE" is matched a byte at a time. What a message may quote of a name or a
// value is kept, never the whole of it.

namespace {

// --- the first bytes, looked at for a wide encoding ---

enum class Look : unsigned char { Open, Yes, No };

// The byte-order marks of UTF-32 (big- and little-endian), then those of UTF-16.
constexpr std::string_view wideMarks[] = {
    {"\0\0\xFE\xFF", 4}, {"\xFF\xFE\0\0", 4}, "\xFE\xFF", "\xFF\xFE"};

// The start of XML in characters of width bytes: white space, then "<" and the character after
// it, each an ASCII character with the zero bytes of that encoding around it.
struct UnitLook {
  unsigned char width = 4;
  bool bigEndian = true;
  Look look = Look::Open;
  bool afterLt = false; // the "<" came
  char low = 0;         // the ASCII byte of the character being read
};

// Whether the first bytes show UTF-16 or UTF-32 (UTF-8 XML never holds a zero byte before the
// root): each way is looked at byte by byte until it shows or fails; a UTF-32 way is worth
// more than a UTF-16 one, which its bytes may begin like.
struct WideLooks {
  Look marks[4] = {};                                                 // of wideMarks
  UnitLook units[4] = {{4, true}, {4, false}, {2, true}, {2, false}}; // the first two UTF-32
  bool settled = false;
  const char* wide = nullptr; // once settled: "UTF-32", "UTF-16" or none
};

void lookAtUnit(UnitLook& unit, std::uint64_t offset, char c) {
  const std::size_t k = static_cast<std::size_t>(offset % unit.width);
  const bool isLow = k == (unit.bigEndian ? unit.width - 1u : 0u);
  const unsigned char u = static_cast<unsigned char>(c);
  if (isLow ? u == 0 || u >= 0x80 : u != 0) {
    unit.look = Look::No;
    return;
  }
  if (isLow)
    unit.low = c;
  if (k + 1 < unit.width)
    return;
  if (unit.afterLt)
    unit.look = Look::Yes;
  else if (unit.low == '<')
    unit.afterLt = true;
  else if (!isXmlSpace(unit.low))
    unit.look = Look::No;
}

// Settles which wide encoding the looks show, if any, once no look still open could change it:
// UTF-32 first, then UTF-16.
void settle(WideLooks& w) {
  const auto any = [&](std::size_t first, Look look) {
    return w.marks[first] == look || w.marks[first + 1] == look || w.units[first].look == look ||
           w.units[first + 1].look == look;
  };
  for (const std::size_t first : {std::size_t{0}, std::size_t{2}}) {
    if (any(first, Look::Yes)) {
      w.settled = true;
      w.wide = first == 0 ? "UTF-32" : "UTF-16";
      return;
    }
    if (any(first, Look::Open))
      return;
  }
  w.settled = true;
}

// Looks at c, the byte at offset.
void lookForWide(WideLooks& w, std::uint64_t offset, char c) {
  for (std::size_t m = 0; m < std::size(wideMarks); ++m)
    if (w.marks[m] == Look::Open)
      w.marks[m] = c != wideMarks[m][static_cast<std::size_t>(offset)] ? Look::No
                   : offset + 1 == wideMarks[m].size()                 ? Look::Yes
                                                                       : Look::Open;
  for (UnitLook& unit : w.units)
    if (unit.look == Look::Open)
      lookAtUnit(unit, offset, c);
  settle(w);
}

// At the end of the input every look still open has failed.
void endLooks(WideLooks& w) {
  for (Look& mark : w.marks)
    if (mark == Look::Open)
      mark = Look::No;
  for (UnitLook& unit : w.units)
    if (unit.look == Look::Open)
      unit.look = Look::No;
  settle(w);
}

// --- the XML declaration's words ---

bool isWideName(std::string_view encoding) {
  for (const std::string_view wide :
       {"UTF-16", "UTF-16BE", "UTF-16LE", "UTF-32", "UTF-32BE", "UTF-32LE", "UCS-2", "UCS-4",
        "ISO-10646-UCS-2", "ISO-10646-UCS-4", "UNICODE"})
    if (equalsIgnoringCase(encoding, wide))
      return true;
  return false;
}

// What an encoding name means when the file's bytes are read as they stand once the
// declaration says "UTF-8": another name of UTF-8, or of US-ASCII, which UTF-8 contains;
// nullptr for any other name. key is the name folded (Value::key).
const char* meaningAsUtf8(std::string_view key) {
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

// Of a name or a value in the XML declaration, its first bytes: all a message shows of it
// (printable shows 40 and whether more follow), and enough to compare it with any word it may
// be, each shorter.
constexpr std::size_t clipped = 41;

void keep(std::string& clip, char c) {
  if (clip.size() < clipped)
    clip += c;
}

// A value of the XML declaration as it is read.
struct Value {
  std::string clip;
  // EncName so far: a letter, then letters, digits, ".", "_" and "-".
  bool encodingName = false;
  // The value with letters made small and the punctuation encoding names vary in left out
  // ("UTF_8", "utf8" and "UTF-8" all come to "utf8"), as far as it may still be a known name.
  std::string key;
};

void addToValue(Value& value, char c) {
  const auto letter = [](char l) { return (l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z'); };
  if (value.clip.empty())
    value.encodingName = letter(c);
  else
    value.encodingName = value.encodingName &&
                         (letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-');
  keep(value.clip, c);
  // Longer than any known name, a key stops growing.
  if (c != '-' && c != '_' && c != '.' && c != ':' && value.key.size() <= 16)
    value.key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The parts of an XML declaration, in the order they must come.
constexpr std::string_view declarationParts[] = {"version", "encoding", "standalone"};

// What may come where a part's name is missing, by the first part that may still come.
constexpr const char* expectedParts[] = {"version", "encoding, standalone or ?>",
                                         "standalone or ?>", "?>"};

// The XML declaration as it is read (XML 1.0, production 23): "<?xml", version, an optional
// encoding, an optional standalone, each once and in that order, each after white space, with
// = and a quoted value; then optional white space and "?>".
struct Declaration {
  std::size_t next = 0; // the first of declarationParts that may still come
  bool spaced = false;  // white space stands before the part being read
  Position partAt;      // where the part's name (or a "?") begins
  std::string name;     // clipped
  std::size_t kind = 0; // the part's index in declarationParts
  char quote = 0;
  Position quoteAt;
  Position valueAt;
  Value value;
};

// text in double quotes, as a message may quote it.
std::string quoted(std::string_view text) {
  std::string shown = "\"";
  shown += printable(text);
  shown += '"';
  return shown;
}

// --- the reading of the prolog ---

// Where the reading stands, by what the bytes read so far began and have not ended.
enum class Step : unsigned char {
  Start,       // nothing read
  Mark,        // in a byte-order mark (matched: its bytes so far)
  Text,        // between markup: white space or stray text
  Open,        // after a "<" in the text
  Bang,        // "<!"
  BangDash,    // "<!-"
  DoctypeWord, // in "<!DOCTYPE" (matched: its bytes so far)
  Question,    // "<?", then matched bytes of "xml"
  XmlQuestion, // "<?xml?"
  Comment,     // in a comment (matched: the dashes just read, up to 2)
  Pi,          // in a processing instruction (matched: 1 after a "?")
  // The document type declaration, read only to find its end and the entities it declares.
  Doctype,         // between its markup (inSubset: in the internal subset)
  DoctypeQuoted,   // in a quoted string
  DoctypeOpen,     // "<" in the internal subset
  DoctypeBang,     // "<!"
  DoctypeBangDash, // "<!-"
  EntityWord,      // in "<!ENTITY" (matched: its bytes so far)
  DoctypeComment,  // as Comment
  DoctypePi,       // as Pi
  // The XML declaration, read by its grammar.
  DeclarationSpace,    // before a part or the "?>"
  DeclarationQuestion, // "?" there
  PartName,
  BeforeEquals,
  AfterEquals,
  PartValue,
  Over, // the root's start tag was found, or the prolog failed: outcome tells
};

// A name an <!ENTITY declaration gives, read as the document type declaration goes on.
enum class EntityNote : unsigned char { Idle, AfterWord, Spaces, Name };

struct PrologScan {
  std::vector<std::string>* declared = nullptr;
  std::uint64_t offset = 0; // of the byte being read
  Position at;              // of the byte being read
  bool afterCr = false;     // the byte before was a CR
  bool mark = false;        // a byte-order mark begins the input
  WideLooks wide;
  Step step = Step::Start;
  std::size_t matched = 0;
  char quote = 0;
  bool inSubset = false;
  EntityNote note = EntityNote::Idle;
  std::string entity;
  std::uint64_t openOffset = 0; // of the last "<" in the text
  Position openAt;
  Declaration declaration;
  ReadOutcome outcome; // once Over
  std::uint64_t root = 0;
  Position rootAt;
  bool markup = false; // a "<" was met
  bool text = false;   // a byte other than white space was met outside markup, first at textAt
  Position textAt;
};

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view doctypeWord = "<!DOCTYPE";
constexpr std::string_view entityWord = "<!ENTITY";

void fail(PrologScan& s, Position at, std::string message) {
  s.outcome = failedAt(at.line, at.column, std::move(message));
  s.step = Step::Over;
}

void malformed(PrologScan& s, Position at, const std::string& what) {
  fail(s, at, "malformed XML declaration: " + what);
}

// A byte that is never a character of XML: a control character other than tab, LF and CR.
bool isControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Where text belongs, the byte c shows a file of another kind: an archive, a picture, a
// program's own file.
std::string notText(char c) {
  constexpr char digits[] = "0123456789ABCDEF";
  const unsigned char u = static_cast<unsigned char>(c);
  const std::string hex = {'0', 'x', digits[u >> 4], digits[u & 0xF]};
  return "binary data, not text (byte " + hex +
         "): the file is not a term base but another program's file or an archive; export the "
         "term base as TBX, and unzip the .tbx file if it came zipped";
}

void noteEntity(PrologScan& s, char c) {
  switch (s.note) {
  case EntityNote::Idle:
    return;
  case EntityNote::AfterWord:
    s.note = isXmlSpace(c) ? EntityNote::Spaces : EntityNote::Idle;
    return;
  case EntityNote::Spaces:
    if (isXmlSpace(c))
      return;
    // A parameter entity ("<!ENTITY %") can never be referred to from the document.
    s.note = mayBeginName(c) ? EntityNote::Name : EntityNote::Idle;
    if (s.note == EntityNote::Name)
      s.entity.assign(1, c);
    return;
  case EntityNote::Name:
    if (mayStandInName(c)) {
      s.entity += c;
      return;
    }
    s.declared->push_back(std::move(s.entity));
    s.entity.clear();
    s.note = EntityNote::Idle;
    return;
  }
}

// Checks the name of a part, now read whole: which part it is, and that it may come here.
bool checkPartName(PrologScan& s) {
  Declaration& d = s.declaration;
  d.kind = static_cast<std::size_t>(
      std::find(std::begin(declarationParts), std::end(declarationParts), d.name) -
      std::begin(declarationParts));
  if (d.kind == 3)
    malformed(s, d.partAt,
              quoted(d.name) +
                  " is not allowed: only version, encoding and standalone are, in that order");
  else if (d.next == 0 && d.kind != 0)
    malformed(s, d.partAt, "version is required and must come first");
  else if (d.kind < d.next)
    malformed(s, d.partAt,
              d.kind + 1 == d.next
                  ? d.name + " is given twice"
                  : d.name + " must come before " + std::string(declarationParts[d.next - 1]));
  else if (!d.spaced)
    malformed(s, d.partAt, "white space is needed before " + d.name);
  return s.step != Step::Over;
}

// Only encoding UTF-8 is read; a file in a wide encoding was refused by its first bytes.
bool checkEncoding(PrologScan& s) {
  const Declaration& d = s.declaration;
  const std::string& value = d.value.clip;
  if (equalsIgnoringCase(value, "UTF-8"))
    return true;
  const std::string shown = printable(value);
  if (!d.value.encodingName)
    malformed(s, d.valueAt, "\"" + shown + "\" is not an encoding name");
  else if (isWideName(value))
    fail(s, d.valueAt,
         "the declaration names encoding \"" + shown + "\", but the file's bytes are not " + shown +
             ": if the file is UTF-8, change the declaration to encoding=\"UTF-8\"");
  else if (const char* meaning = meaningAsUtf8(d.value.key))
    fail(s, d.valueAt,
         "unsupported encoding name \"" + shown + "\" (" + meaning + ")" +
             ": only the name UTF-8 is read; the bytes need no conversion, only the "
             "declaration must change, to encoding=\"UTF-8\"");
  else {
    // The name's characters are those of an encoding name: letters, digits, '.', '_' and '-'.
    fail(s, d.valueAt, "unsupported encoding \"" + shown + "\": only UTF-8 is read");
    s.outcome.cause = LikelyCause::Encoding;
    s.outcome.encoding = value;
  }
  return false;
}

// Only version 1.0 and encoding UTF-8 are read, and standalone is "yes" or "no".
bool checkPartValue(PrologScan& s) {
  const Declaration& d = s.declaration;
  const std::string& value = d.value.clip;
  if (d.kind == 0 && value != "1.0")
    fail(s, d.valueAt, "unsupported XML version \"" + printable(value) + "\": only 1.0 is read");
  else if (d.kind == 1)
    return checkEncoding(s);
  else if (d.kind == 2 && value != "yes" && value != "no")
    malformed(s, d.valueAt,
              "standalone must be \"yes\" or \"no\", not \"" + printable(value) + "\"");
  return s.step != Step::Over;
}

// "<?xml" and then white space or "?>": an XML declaration, read when it stands first in the
// file (after a byte-order mark), else misplaced.
bool declarationHere(PrologScan& s) {
  if (s.openOffset == (s.mark ? byteOrderMark.size() : 0))
    return true;
  fail(s, s.openAt, "an XML declaration may stand only at the start of the file");
  return false;
}

// Reads c, the byte at s.offset and s.at, in the XML declaration.
void readInDeclaration(PrologScan& s, char c) {
  Declaration& d = s.declaration;
  switch (s.step) {
  case Step::DeclarationSpace:
    if (isXmlSpace(c)) {
      d.spaced = true;
      return;
    }
    d.partAt = s.at;
    if (c == '?')
      s.step = Step::DeclarationQuestion;
    else if (mayStandInName(c)) {
      d.name.assign(1, c);
      s.step = Step::PartName;
    } else
      malformed(s, s.at,
                quoted(std::string_view(&c, 1)) + " where " + expectedParts[d.next] + " belongs");
    return;
  case Step::DeclarationQuestion:
    if (c != '>')
      malformed(s, d.partAt, quoted("?") + " where " + expectedParts[d.next] + " belongs");
    else if (d.next == 0)
      malformed(s, d.partAt, "version is required");
    else
      s.step = Step::Text;
    return;
  case Step::PartName:
    if (mayStandInName(c))
      keep(d.name, c);
    else if (checkPartName(s)) {
      s.step = Step::BeforeEquals;
      readInDeclaration(s, c);
    }
    return;
  case Step::BeforeEquals:
    if (c == '=')
      s.step = Step::AfterEquals;
    else if (!isXmlSpace(c))
      malformed(s, s.at, "= is needed after " + d.name);
    return;
  case Step::AfterEquals:
    if (c == '"' || c == '\'') {
      d.quote = c;
      d.quoteAt = s.at;
      d.valueAt = {s.at.line, s.at.column + 1};
      d.value = {};
      s.step = Step::PartValue;
    } else if (!isXmlSpace(c))
      malformed(s, s.at, "the value of " + d.name + " must be quoted");
    return;
  case Step::PartValue:
    if (c != d.quote)
      addToValue(d.value, c);
    else if (checkPartValue(s)) {
      d.next = d.kind + 1;
      d.spaced = false;
      s.step = Step::DeclarationSpace;
    }
    return;
  default:
    return;
  }
}

// Reads c, the byte at s.offset and s.at, in the document type declaration.
void readInDoctype(PrologScan& s, char c) {
  for (;;) {
    switch (s.step) {
    case Step::Doctype:
      noteEntity(s, c);
      if (c == '"' || c == '\'') {
        s.quote = c;
        s.step = Step::DoctypeQuoted;
      } else if (s.inSubset && c == '<')
        s.step = Step::DoctypeOpen;
      else if (c == '[' && !s.inSubset)
        s.inSubset = true;
      else if (c == ']' && s.inSubset)
        s.inSubset = false;
      else if (c == '>' && !s.inSubset)
        s.step = Step::Text;
      return;
    case Step::DoctypeQuoted:
      if (c == s.quote)
        s.step = Step::Doctype;
      return;
    case Step::DoctypeOpen:
      if (c == '!')
        s.step = Step::DoctypeBang;
      else if (c == '?')
        s.step = Step::DoctypePi, s.matched = 0;
      else
        break;
      return;
    case Step::DoctypeBang:
      if (c == '-')
        s.step = Step::DoctypeBangDash;
      else if (c == entityWord[2])
        s.step = Step::EntityWord, s.matched = 3;
      else
        break;
      return;
    case Step::DoctypeBangDash:
      if (c != '-')
        break;
      s.step = Step::DoctypeComment;
      s.matched = 0;
      return;
    case Step::EntityWord:
      if (c != entityWord[s.matched])
        break;
      if (++s.matched == entityWord.size()) {
        s.step = Step::Doctype;
        if (s.declared)
          s.note = EntityNote::AfterWord;
      }
      return;
    case Step::DoctypeComment:
      if (c == '-')
        s.matched = std::min<std::size_t>(s.matched + 1, 2);
      else {
        if (c == '>' && s.matched == 2)
          s.step = Step::Doctype;
        s.matched = 0;
      }
      return;
    case Step::DoctypePi:
      if (c == '>' && s.matched == 1)
        s.step = Step::Doctype;
      s.matched = c == '?';
      return;
    default:
      return;
    }
    // Markup that began with "<" is none after all: its bytes after the "<" are read again, and
    // only c can matter.
    s.step = Step::Doctype;
  }
}

// Reads c, the byte at s.offset and s.at.
void readByte(PrologScan& s, char c) {
  for (;;) {
    switch (s.step) {
    case Step::Start:
      if (c != byteOrderMark[0])
        break;
      s.step = Step::Mark;
      s.matched = 1;
      return;
    case Step::Mark:
      if (c != byteOrderMark[s.matched])
        break;
      if (++s.matched == byteOrderMark.size()) {
        s.mark = true;
        s.step = Step::Text;
      }
      return;
    case Step::Text:
      if (!s.text && c != '<' && !isXmlSpace(c)) {
        s.text = true;
        s.textAt = s.at;
      }
      if (c == '<') {
        s.markup = true;
        s.step = Step::Open;
        s.openOffset = s.offset;
        s.openAt = s.at;
      } else if (isControl(c))
        fail(s, s.at, notText(c));
      return;
    case Step::Open:
      if (c == '!')
        s.step = Step::Bang;
      else if (c == '?')
        s.step = Step::Question, s.matched = 0;
      else if (mayBeginName(c)) {
        s.root = s.openOffset;
        s.rootAt = s.openAt;
        s.outcome = {};
        s.step = Step::Over;
      } else
        break;
      return;
    case Step::Bang:
      if (c == '-')
        s.step = Step::BangDash;
      else if (c == doctypeWord[2])
        s.step = Step::DoctypeWord, s.matched = 3;
      else
        break;
      return;
    case Step::BangDash:
      if (c != '-')
        break;
      s.step = Step::Comment;
      s.matched = 0;
      return;
    case Step::DoctypeWord:
      if (c != doctypeWord[s.matched])
        break;
      if (++s.matched == doctypeWord.size()) {
        s.step = Step::Doctype;
        s.inSubset = false;
      }
      return;
    case Step::Question:
      if (s.matched < 3) {
        if (c == "xml"[s.matched])
          ++s.matched;
        else {
          // A processing instruction: what came after "<?" holds no "?".
          s.step = Step::Pi;
          s.matched = 0;
          continue;
        }
      } else if (isXmlSpace(c)) {
        if (declarationHere(s)) {
          s.declaration = {};
          s.step = Step::DeclarationSpace;
          continue;
        }
      } else if (c == '?') {
        s.step = Step::XmlQuestion;
        s.declaration.partAt = s.at;
      } else {
        s.step = Step::Pi;
        s.matched = 0;
        continue;
      }
      return;
    case Step::XmlQuestion:
      if (c == '>') {
        // "<?xml?>": a declaration without its version.
        if (declarationHere(s))
          malformed(s, s.declaration.partAt, "version is required");
        return;
      }
      s.step = Step::Pi;
      s.matched = 1;
      continue;
    case Step::Comment:
      if (c == '-')
        s.matched = std::min<std::size_t>(s.matched + 1, 2);
      else {
        if (c == '>' && s.matched == 2)
          s.step = Step::Text;
        s.matched = 0;
      }
      return;
    case Step::Pi:
      if (c == '>' && s.matched == 1)
        s.step = Step::Text;
      s.matched = c == '?';
      return;
    case Step::Doctype:
    case Step::DoctypeQuoted:
    case Step::DoctypeOpen:
    case Step::DoctypeBang:
    case Step::DoctypeBangDash:
    case Step::EntityWord:
    case Step::DoctypeComment:
    case Step::DoctypePi:
      readInDoctype(s, c);
      return;
    case Step::Over:
      return;
    default:
      readInDeclaration(s, c);
      return;
    }
    // What began is none after all (a byte-order mark, markup after a "<"): its bytes before c
    // are stray text, and c is read as such.
    s.step = Step::Text;
  }
}

// Moves s past c, the byte at s.offset, as positionAt counts: CR LF and a lone CR end a line,
// a column is a character, a byte-order mark takes none.
void advance(PrologScan& s, char c) {
  if (c == '\r') {
    ++s.at.line;
    s.at.column = 1;
  } else if (c == '\n') {
    if (!s.afterCr) {
      ++s.at.line;
      s.at.column = 1;
    }
  } else if (!isContinuationByte(static_cast<unsigned char>(c)))
    ++s.at.column;
  s.afterCr = c == '\r';
  ++s.offset;
  if (s.mark && s.offset == byteOrderMark.size())
    --s.at.column;
}

// Reads bytes, the next of the input; true once the reading is over (whatever follows cannot
// change it). Once the root's start tag is found, doc (when given) gets the bytes from its "<"
// on.
bool scanBytes(PrologScan& s, std::string_view bytes, std::string* doc) {
  if (s.step == Step::Over && doc && s.outcome.ok())
    doc->append(bytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (!s.wide.settled)
      lookForWide(s.wide, s.offset, c);
    if (s.step != Step::Over) {
      readByte(s, c);
      if (s.step == Step::Over && doc && s.outcome.ok()) {
        doc->assign(1, '<');
        doc->append(bytes.substr(i));
      }
      advance(s, c);
    } else
      ++s.offset;
    if (s.wide.settled && (s.wide.wide || s.step == Step::Over))
      return true;
  }
  return false;
}

// The input has ended.
void endScan(PrologScan& s) {
  endLooks(s.wide);
  if (s.note == EntityNote::Name)
    s.declared->push_back(std::move(s.entity));
  const Declaration& d = s.declaration;
  switch (s.step) {
  case Step::Over:
    return;
  case Step::DeclarationSpace:
    malformed(s, s.at, "the file ends before its closing ?>");
    return;
  case Step::DeclarationQuestion:
    malformed(s, d.partAt, quoted("?") + " where " + expectedParts[d.next] + " belongs");
    return;
  case Step::PartName:
    if (checkPartName(s))
      malformed(s, s.at, "= is needed after " + d.name);
    return;
  case Step::BeforeEquals:
    malformed(s, s.at, "= is needed after " + d.name);
    return;
  case Step::AfterEquals:
    malformed(s, s.at, "the value of " + d.name + " must be quoted");
    return;
  case Step::PartValue:
    malformed(s, d.quoteAt, "the quote of the value of " + d.name + " is never closed");
    return;
  default:
    // Text and no markup at all: a glossary or a list saved under the name of a term base.
    if (s.text && !s.markup)
      fail(s, s.textAt,
           "not XML: the file is text without any markup, so it has no root element: expected "
           "a term base with root <martif> (a tab-separated glossary or another text file "
           "named as one?)");
    else
      fail(s, s.at, "no root element: expected a term base with root <martif>");
    return;
  }
}

// What the reading came to, once over.
ReadOutcome outcomeOf(PrologScan& s) {
  if (s.offset == 0) {
    ReadOutcome empty = failedAt(1, 1, "the file is empty (0 bytes)");
    empty.cause = LikelyCause::Empty;
    return empty;
  }
  if (s.wide.wide) {
    ReadOutcome wide =
        failedAt(1, 1, "the file is " + std::string(s.wide.wide) + ": only UTF-8 is read");
    wide.cause = LikelyCause::Encoding;
    wide.encoding = s.wide.wide;
    return wide;
  }
  return std::move(s.outcome);
}

} // namespace

ReadOutcome findRoot(std::string_view data, size_t& root, std::vector<std::string>* declared) {
  PrologScan scan;
  scan.declared = declared;
  if (!scanBytes(scan, data, nullptr))
    endScan(scan);
  ReadOutcome outcome = outcomeOf(scan);
  if (outcome.ok())
    root = static_cast<size_t>(scan.root);
  return outcome;
}

ReadOutcome findRootInInput(Input& input, std::string& doc, Position& start,
                            std::vector<std::string>* declared, std::size_t chunk) {
  PrologScan scan;
  scan.declared = declared;
  doc.clear();
  std::string buffer(std::max<std::size_t>(chunk, 1), '\0');
  for (;;) {
    const std::size_t pulled = pullInput(input, buffer.data(), buffer.size());
    if (pulled == 0) {
      endScan(scan);
      break;
    }
    if (scanBytes(scan, std::string_view(buffer.data(), pulled), &doc))
      break;
  }
  ReadOutcome outcome = outcomeOf(scan);
  if (outcome.ok())
    start = scan.rootAt;
  else
    doc.clear();
  return outcome;
}
