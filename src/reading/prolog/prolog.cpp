#include "reading/prolog/prolog.hpp"

#include "reading/prolog/declaration.hpp"
#include "reading/prolog/doctype.hpp"
#include "reading/prolog/wide_encoding.hpp"
#include "text/utf8.hpp"
#include "text/xml_chars.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace tbx2glossary::detail {

// The prolog is read byte by byte as the input arrives, so that a prolog of any length is read
// in the memory of a few small records: each construct (a comment, a processing instruction,
// the document type declaration, the XML declaration) is a step of the reading, and a word
// such as "<!DOCTYPE" is matched a byte at a time. What a message may quote of a name or a
// value is kept, never the whole of it.

namespace {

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
  Doctype,     // in the document type declaration
  Declaration, // in the XML declaration
  Over,        // the root's start tag was found, or the prolog failed: outcome tells
};

struct PrologScan {
  std::uint64_t offset = 0; // of the byte being read
  Position at;              // of the byte being read
  bool afterCr = false;     // the byte before was a CR
  bool mark = false;        // a byte-order mark begins the input
  WideLooks wide;
  Step step = Step::Start;
  std::size_t matched = 0;
  std::uint64_t openOffset = 0; // of the last "<" in the text
  Position openAt;
  Doctype doctype;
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

void fail(PrologScan& s, Position at, Fault fault) {
  s.outcome = failedAt(at.line, at.column, std::move(fault));
  s.step = Step::Over;
}

// A byte that is never a character of XML: a control character other than tab, LF and CR.
bool isControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

void readText(PrologScan& s, char c) {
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
    // Where text belongs, the byte shows a file of another kind: an archive, a picture, a
    // program's own file.
    fail(s, s.at, {.kind = FaultKind::BinaryData, .byte = static_cast<unsigned char>(c)});
}

// In a byte-order mark: false when c shows it is none.
bool readMark(PrologScan& s, char c) {
  if (s.step == Step::Start) {
    if (c != byteOrderMark[0])
      return false;
    s.step = Step::Mark;
    s.matched = 1;
    return true;
  }
  if (c != byteOrderMark[s.matched])
    return false;
  if (++s.matched == byteOrderMark.size()) {
    s.mark = true;
    s.step = Step::Text;
  }
  return true;
}

// After a "<" of the text: false when c shows no markup began.
bool readMarkupStart(PrologScan& s, char c) {
  switch (s.step) {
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
      return false;
    return true;
  case Step::Bang:
    if (c == '-')
      s.step = Step::BangDash;
    else if (c == doctypeWord[2])
      s.step = Step::DoctypeWord, s.matched = 3;
    else
      return false;
    return true;
  case Step::BangDash:
    if (c != '-')
      return false;
    s.step = Step::Comment;
    s.matched = 0;
    return true;
  default: // Step::DoctypeWord
    if (c != doctypeWord[s.matched])
      return false;
    if (++s.matched == doctypeWord.size()) {
      s.step = Step::Doctype;
      startDoctype(s.doctype);
    }
    return true;
  }
}

void readCommentOrPi(PrologScan& s, char c) {
  if (s.step == Step::Comment) {
    if (c == '-')
      s.matched = std::min<std::size_t>(s.matched + 1, 2);
    else {
      if (c == '>' && s.matched == 2)
        s.step = Step::Text;
      s.matched = 0;
    }
    return;
  }
  if (c == '>' && s.matched == 1)
    s.step = Step::Text;
  s.matched = c == '?';
}

// "<?xml" and then white space or "?>": an XML declaration, read when it stands first in the
// file (after a byte-order mark), else misplaced.
bool declarationHere(PrologScan& s) {
  if (s.openOffset == (s.mark ? byteOrderMark.size() : 0))
    return true;
  fail(s, s.openAt, {.kind = FaultKind::DeclarationNotFirst});
  return false;
}

void readInDeclaration(PrologScan& s, char c) {
  Declaration& d = s.declaration;
  switch (readInDeclaration(d, s.at, c)) {
  case DeclarationRead::On:
    return;
  case DeclarationRead::Over:
    s.step = Step::Text;
    return;
  case DeclarationRead::Failed:
    fail(s, d.faultAt, std::move(d.fault));
    return;
  }
}

// After "<?": "xml" and white space begin the XML declaration; anything else, a processing
// instruction.
void readAfterQuestion(PrologScan& s, char c) {
  if (s.step == Step::XmlQuestion) {
    if (c == '>') {
      // "<?xml?>": a declaration without its version.
      if (declarationHere(s))
        fail(s, s.declaration.partAt, {.kind = FaultKind::NoVersion});
      return;
    }
    s.step = Step::Pi;
    s.matched = 1;
  } else if (s.matched < 3) {
    if (c == "xml"[s.matched]) {
      ++s.matched;
      return;
    }
    // A processing instruction: what came after "<?" holds no "?".
    s.step = Step::Pi;
    s.matched = 0;
  } else if (isXmlSpace(c)) {
    if (declarationHere(s)) {
      s.declaration = {};
      s.step = Step::Declaration;
      readInDeclaration(s, c);
    }
    return;
  } else if (c == '?') {
    s.step = Step::XmlQuestion;
    s.declaration.partAt = s.at;
    return;
  } else {
    s.step = Step::Pi;
    s.matched = 0;
  }
  readCommentOrPi(s, c);
}

// Reads c, the byte at s.offset and s.at.
void readByte(PrologScan& s, char c) {
  switch (s.step) {
  case Step::Start:
  case Step::Mark:
    if (!readMark(s, c))
      break;
    return;
  case Step::Text:
    readText(s, c);
    return;
  case Step::Open:
  case Step::Bang:
  case Step::BangDash:
  case Step::DoctypeWord:
    if (!readMarkupStart(s, c))
      break;
    return;
  case Step::Question:
  case Step::XmlQuestion:
    readAfterQuestion(s, c);
    return;
  case Step::Comment:
  case Step::Pi:
    readCommentOrPi(s, c);
    return;
  case Step::Doctype:
    if (readInDoctype(s.doctype, c))
      s.step = Step::Text;
    return;
  case Step::Declaration:
    readInDeclaration(s, c);
    return;
  case Step::Over:
    return;
  }
  // What began is none after all (a byte-order mark, markup after a "<"): its bytes before c
  // are stray text, and c is read as such.
  s.step = Step::Text;
  readText(s, c);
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
  endDoctype(s.doctype);
  if (s.step == Step::Over)
    return;
  if (s.step == Step::Declaration) {
    endInDeclaration(s.declaration, s.at);
    fail(s, s.declaration.faultAt, std::move(s.declaration.fault));
  } else if (s.text && !s.markup)
    // Text and no markup at all: a glossary or a list saved under the name of a term base.
    fail(s, s.textAt, {.kind = FaultKind::NoMarkup});
  else
    fail(s, s.at, {.kind = FaultKind::NoRoot});
}

// What the reading came to, once over.
ReadOutcome outcomeOf(PrologScan& s) {
  if (s.offset == 0)
    return failedAt(1, 1, {.kind = FaultKind::EmptyFile});
  if (s.wide.wide)
    return failedAt(1, 1, {.kind = FaultKind::WideFile, .seen = s.wide.wide});
  return std::move(s.outcome);
}

} // namespace

ReadOutcome findRoot(std::string_view data, size_t& root, std::vector<std::string>* declared) {
  PrologScan scan;
  scan.doctype.declared = declared;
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
  scan.doctype.declared = declared;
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

} // namespace tbx2glossary::detail
