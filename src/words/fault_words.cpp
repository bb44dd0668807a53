/*
 * Turns the fault a reading ended with into the sentence a failure message shows. faultWords
 * answers faults of the whole file itself, then offers the rest to three lookups in turn: the form
 * of the XML declaration, the version or encoding it names, and the document proper. The first two
 * return an empty string for a kind they do not handle, and that emptiness passes the fault on.
 * Element names and declaration values go through quoted, printable or shownName, which bound
 * their length. No state is kept between calls.
 */
#include "words/fault_words.hpp"

#include "text/ascii_case.hpp"
#include "text/xml_chars.hpp"
#include "words/character_names.hpp"
#include "words/quoting.hpp"

#include <string_view>

namespace tbx2glossary::detail {

namespace {

// The parts of the XML declaration by name, and what may come where a part's name is missing,
// by the first part that may still come.
std::string_view partName(DeclarationPart part) {
  // End has no name, so it leaves the switch and gives the closing mark; a sentence built around
  // it still reads, as in "white space is needed before ?>".
  switch (part) {
  case DeclarationPart::Version:
    return "version";
  case DeclarationPart::Encoding:
    return "encoding";
  case DeclarationPart::Standalone:
    return "standalone";
  case DeclarationPart::End:
    break;
  }
  return "?>";
}

// Version is required and so stands alone. The two parts after it are optional, so their texts
// also list what may follow in their place.
std::string_view partsThatMayCome(DeclarationPart next) {
  switch (next) {
  case DeclarationPart::Version:
    return "version";
  case DeclarationPart::Encoding:
    return "encoding, standalone or ?>";
  case DeclarationPart::Standalone:
    return "standalone or ?>";
  case DeclarationPart::End:
    break;
  }
  return "?>";
}

// Gives two upper-case digits even for a small byte: 10 has high half 0 and low half 10, hence
// "0x0A". As the byte is unsigned, both indexes stay within 0 to 15.
std::string hexByte(unsigned char byte) {
  constexpr char digits[] = "0123456789ABCDEF";
  return {'0', 'x', digits[byte >> 4], digits[byte & 0xF]};
}

// Shared by DeclarationNotFirst in faultWords and DeclarationInDocument in documentWords, so that
// both kinds read alike.
constexpr std::string_view misplacedDeclaration =
    "an XML declaration may stand only at the start of the file";

// What a malformed XML declaration breaks; empty for a fault of another kind.
std::string declarationWords(const Fault& f) {
  const std::string part(partName(f.part));
  switch (f.kind) {
  case FaultKind::UnknownPart:
    return quoted(f.seen) +
           " is not allowed: only version, encoding and standalone are, in that order";
  case FaultKind::VersionNotFirst:
    return "version is required and must come first";
  case FaultKind::PartTwice:
    return part + " is given twice";
  case FaultKind::PartOutOfOrder:
    // f.part is the part that came too late and f.laterPart the one it had to precede: Encoding
    // and Standalone give "encoding must come before standalone".
    return part + " must come before " + std::string(partName(f.laterPart));
  case FaultKind::NoSpaceBeforePart:
    return "white space is needed before " + part;
  case FaultKind::NotAnEncodingName:
    return quoted(f.seen) + " is not an encoding name";
  case FaultKind::StandaloneValue:
    return "standalone must be \"yes\" or \"no\", not " + quoted(f.seen);
  // Here f.part is the first part that may still come, not one that was met: byte 'x' with
  // Standalone gives "x" where standalone or ?> belongs. The byte is copied to a local because
  // quoted takes a view, which needs a character in memory; a byte outside printable ASCII shows
  // as a question mark.
  case FaultKind::UnexpectedCharacter: {
    const char c = static_cast<char>(f.byte);
    return quoted(std::string_view(&c, 1)) + " where " + std::string(partsThatMayCome(f.part)) +
           " belongs";
  }
  case FaultKind::NoVersion:
    return "version is required";
  case FaultKind::NoEquals:
    return "= is needed after " + part;
  case FaultKind::UnquotedValue:
    return "the value of " + part + " must be quoted";
  case FaultKind::UnclosedValue:
    return "the quote of the value of " + part + " is never closed";
  case FaultKind::UnclosedDeclaration:
    return "the file ends before its closing ?>";
  default:
    return {};
  }
}

// What the encoding an XML declaration names says about the file, and what to do about it;
// empty for a fault of another kind.
std::string encodingWords(const Fault& f) {
  // printable rather than quoted, because the cases below write their own quotes and one also uses
  // the name bare.
  const std::string shown = printable(f.seen);
  switch (f.kind) {
  case FaultKind::UnsupportedVersion:
    return "unsupported XML version \"" + shown + "\": only 1.0 is read";
  case FaultKind::UnsupportedEncoding:
    return "unsupported encoding \"" + shown + "\": only UTF-8 is read";
  // ASCII text is already valid UTF-8, so both kinds share one remedy, and only the reason in
  // parentheses differs.
  case FaultKind::OtherNameOfUtf8:
  case FaultKind::NameOfAscii:
    return "unsupported encoding name \"" + shown + "\" (" +
           (f.kind == FaultKind::OtherNameOfUtf8 ? "another name of UTF-8"
                                                 : "a name of ASCII, which UTF-8 contains") +
           "): only the name UTF-8 is read; the bytes need no conversion, only the declaration "
           "must change, to encoding=\"UTF-8\"";
  // The advice is conditional because the bytes only show what the file is not; they do not prove
  // that it is UTF-8.
  case FaultKind::WideEncodingDeclared:
    return "the declaration names encoding \"" + shown + "\", but the file's bytes are not " +
           shown + ": if the file is UTF-8, change the declaration to encoding=\"UTF-8\"";
  default:
    return {};
  }
}

// What a root other than <martif> says about the file, and what to do about it.
std::string wrongRoot(std::string_view name) {
  // The local name serves the comparisons alone, while the message shows the name as given,
  // shortened if long. Ignoring case gives <HTML> and <html> the same advice.
  const std::string_view local = localName(name);
  const std::string message = "root element is <" + shownName(name) + ">, expected <martif>";
  if (equalsIgnoringCase(local, "tbx"))
    return message + ": a TBX 2019 (TBX v3) document? only TBX 2008 term bases (root <martif>) "
                     "are read; export the term base as TBX 2008";
  if (equalsIgnoringCase(local, "html"))
    return message + ": an HTML page, not a term base; save the .tbx file itself";
  return message + ": not a TBX term base";
}

// What a reference to an entity other than the five predefined ones says, and what to do.
std::string undefinedEntity(const Fault& f) {
  // Without a name there is nothing to put between & and ;, so this sentence speaks of entity
  // references in general.
  if (f.seen.empty())
    return "undefined entity reference: only &lt; &gt; &amp; &apos; &quot; and character "
           "references are read; " +
           insteadOf(f.seen);
  std::string shown = "&";
  shown += shownName(f.seen);
  shown += ';';
  // Someone who sees the entity declared in the file would be misled by "undefined", so this text
  // says that the declaration is not read.
  if (f.declared)
    return "entity " + shown +
           " is declared in the DOCTYPE, which is not read: only &lt; &gt; &amp; &apos; &quot; "
           "and character references are read; in its place, " +
           insteadOf(f.seen);
  return "undefined entity " + shown +
         ", not one of XML's five (&lt; &gt; &amp; &apos; &quot;): " + insteadOf(f.seen);
}

// What was wrong in the document proper, as expat found it.
std::string documentWords(const Fault& f) {
  switch (f.kind) {
  case FaultKind::MismatchedEndTag:
    // An empty f.expected drops the second half, which would otherwise show an end tag without a
    // name. EndsEarly below likewise speaks of the root element when no name is given.
    return "mismatched end tag </" + shownName(f.seen) + ">" +
           (f.expected.empty() ? "" : ": expected </" + shownName(f.expected) + ">");
  case FaultKind::EndsEarly:
    if (f.expected.empty())
      return "the document ends before the root element closes";
    return "the document ends before the end tag </" + shownName(f.expected) + ">";
  case FaultKind::InvalidUtf8:
    return "invalid UTF-8 byte sequence: the file must be UTF-8";
  case FaultKind::NotWellFormed:
    return "not well-formed: a character or markup that XML does not allow here";
  case FaultKind::UnfinishedMarkup:
    return "the document ends inside unfinished markup";
  case FaultKind::PartialCharacter:
    return "the document ends in the middle of a character";
  case FaultKind::UnfinishedCdata:
    return "the document ends inside a CDATA section";
  case FaultKind::UndefinedEntity:
    return undefinedEntity(f);
  case FaultKind::ForbiddenCharacterRef:
    return "character reference to a character that XML does not allow";
  case FaultKind::DuplicateAttribute:
    return "duplicate attribute";
  case FaultKind::DeclarationInDocument:
    return std::string(misplacedDeclaration);
  case FaultKind::OtherExpatError:
    return "not well-formed: " + std::string(f.expatWords);
  // This is the last lookup, so a kind without a case here or in the earlier ones ends as an empty
  // message. A new FaultKind needs a case in one of them.
  default:
    return {};
  }
}

} // namespace

std::string faultWords(const Fault& f) {
  switch (f.kind) {
  case FaultKind::None:
    return {};
  case FaultKind::EmptyFile:
    return "the file is empty (0 bytes)";
  case FaultKind::WideFile:
    // f.seen goes in as it stands, without shortening, so it must already hold words that complete
    // "the file is".
    return "the file is " + f.seen + ": only UTF-8 is read";
  case FaultKind::BinaryData:
    return "binary data, not text (byte " + hexByte(f.byte) +
           "): the file is not a term base but another program's file or an archive; export the "
           "term base as TBX, and unzip the .tbx file if it came zipped";
  case FaultKind::NoMarkup:
    return "not XML: the file is text without any markup, so it has no root element: expected "
           "a term base with root <martif> (a tab-separated glossary or another text file "
           "named as one?)";
  case FaultKind::NoRoot:
    return "no root element: expected a term base with root <martif>";
  case FaultKind::DeclarationNotFirst:
    return std::string(misplacedDeclaration);
  case FaultKind::WrongRoot:
    return wrongRoot(f.seen);
  default:
    break;
  }
  // The prefix is added only once the words are known not to be empty; otherwise each later kind
  // would be reported as a malformed declaration. PartTwice with Encoding gives "malformed XML
  // declaration: encoding is given twice".
  if (std::string words = declarationWords(f); !words.empty())
    return "malformed XML declaration: " + words;
  // No prefix here: these faults concern what the declaration names, not how it is written.
  if (std::string words = encodingWords(f); !words.empty())
    return words;
  return documentWords(f);
}

std::string outcomeWords(const ReadOutcome& read) {
  // read.fault is consulted only for a failed reading; the other endings have fixed words whatever
  // it holds.
  switch (read.ended) {
  case Ended::failed:
    return faultWords(read.fault);
  case Ended::notSure:
    return "not sure";
  case Ended::cancelled:
    return "cancelled";
  case Ended::outOfMemory:
    return "out of memory";
  case Ended::complete:
    break;
  }
  return {};
}

} // namespace tbx2glossary::detail
