/*
 * Checks that term base XML is read into a Martif tree, that failures give the expected place and
 * wording, and that row stores hold the same bytes however they were filled. Small builders
 * assemble documents as strings, and readRows parses each one, passes the result to the shared
 * comparison helper and turns the entries into tab-separated rows. Most reading tests are tables:
 * a loop runs each case through readRows and compares rows, outcome or both. Expected columns are
 * counted from the exact length of the builders' markup, so changing a tag there shifts them. The
 * last test leaves XML aside and fills RowStore objects from hand-made entries, with addRow giving
 * the reference bytes.
 */
#include "reading/reading.hpp"
#include "same_reading.hpp"
#include "termbase/glossary.hpp"
#include "termbase/row_store.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

// What one call of readRows yields. The outcome stands beside the tree and the rows because a
// failed reading can still leave entries that the tests want to see.
struct Reading {
  ReadOutcome outcome;
  Martif martif;
  std::string rows;
};

// Reads the document once into r.martif, then hands the same XML, a dump of the tree and the
// outcome to expectSameInPieces, so every document tested through here also goes through that
// check. A new reading test should call this and not readMartif directly, or it loses the check.
Reading readRows(std::string_view xml) {
  Reading r;
  r.outcome = readMartif(xml, r.martif);
  expectSameInPieces(xml, dump(r.martif), r.outcome);
  // Runs whether or not the reading succeeded: the failure tests rely on it to show which entries
  // survived.
  for (const TermEntry& entry : r.martif.MartifText.MartifBody.TermEntries)
    appendRow(r.rows, entry);
  return r;
}

// A term base around the given body content.
std::string inBody(const std::string& entries) {
  // The opening tags take 20 bytes (8 + 6 + 6), so the content starts at column 21. Many expected
  // columns below build on that.
  return "<martif><text><body>" + entries + "</body></text></martif>";
}

// A language set holding a term (and a note and a definition when given).
std::string langSet(const std::string& term, const std::string& note = "",
                    const std::string& definition = "") {
  // An empty note or definition leaves its element out altogether, which differs from writing an
  // empty one: an empty element would replace an earlier value. The term element is written even
  // when the term is empty.
  std::string s = "<langSet>";
  if (!definition.empty())
    s += "<descripGrp><descrip>" + definition + "</descrip></descripGrp>";
  s += "<ntig><termGrp><term>" + term + "</term>";
  if (!note.empty())
    s += "<termNote>" + note + "</termNote>";
  return s + "</termGrp></ntig></langSet>";
}

// Gives neither note nor definition, so a source "a" and a target "b" come out as the row
// "a\t\t\tb\n", with the two middle fields empty.
std::string entry(const std::string& source, const std::string& target) {
  return "<termEntry>" + langSet(source) + langSet(target) + "</termEntry>";
}

TEST(ReadMartif, ReadsEveryFieldOfTheTree) {
  const Reading r =
      readRows(R"(<martif type="TBX" xml:lang="en-US">)"
               R"(<martifHeader>head<fileDesc>x</fileDesc></martifHeader><text><body>)"
               R"(<termEntry id="e1"><langSet xml:lang="en">)"
               R"(<descripGrp><descrip>def</descrip></descripGrp>)"
               R"(<ntig><termGrp><term>cat</term><termNote>Noun</termNote>)"
               R"(</termGrp></ntig></langSet><langSet xml:lang="de">)"
               R"(<ntig><termGrp><term>Katze</term></termGrp></ntig></langSet>)"
               R"(</termEntry></body></text></martif>)");
  // Fatal on failure, as are the two size checks below: the lines after them index into vectors
  // that would otherwise be too short.
  ASSERT_TRUE(r.outcome.ok()) << outcomeWords(r.outcome);
  const Martif& m = r.martif;
  EXPECT_STREQ(m.XMLName.Local, "martif");
  EXPECT_STREQ(m.MartifText.MartifBody.XMLName.Local, "body");
  EXPECT_EQ(m.Type, "TBX");
  EXPECT_EQ(m.XMLLang, "en-US");
  ASSERT_EQ(m.MartifText.MartifBody.TermEntries.size(), 1u);
  const TermEntry& e = m.MartifText.MartifBody.TermEntries[0];
  ASSERT_EQ(e.LangSets.size(), 2u);
  EXPECT_EQ(e.LangSets[0].Lang, "en");
  EXPECT_EQ(e.LangSets[0].DGrp.Description, "def");
  EXPECT_EQ(e.LangSets[0].Ntg.TermGroup.Term, "cat");
  EXPECT_EQ(e.LangSets[0].Ntg.TermGroup.TermNote, "Noun");
  EXPECT_EQ(e.LangSets[1].Lang, "de");
  EXPECT_EQ(e.LangSets[1].Ntg.TermGroup.Term, "Katze");
  // The row order is source term, its note, its definition, target term. The second set gives only
  // its term, and the languages do not appear.
  EXPECT_EQ(r.rows, "cat\tNoun\tdef\tKatze\n");
}

// The xml member is a std::string because many cases join pieces at run time. The rows member can
// stay a literal, since comparing it with a std::string compares the characters.
struct Case {
  const char* name;
  std::string xml;
  const char* rows;
};

// Documents that read without failure, and the glossary rows they give.
TEST(ReadMartif, ReadingRules) {
  // Rows are expected unescaped. In the whitespace case the term "  a\tb\n " goes out with its own
  // tab and line feed, so that row holds four tabs and spans two lines. In the entity case &#233;
  // and &#xE9; are the same character and give the bytes C3 A9 twice, while &#x1F600; gives four
  // bytes. In the ntig case only the term is replaced, because the second group carries no note:
  // "two" stands beside the earlier "N".
  const Case cases[] = {
      {"no term entries", "<martif/>", ""},
      {"prefixed root and entry",
       R"(<m:martif xmlns:m="urn:x"><m:text><body><t:termEntry>)" + langSet("a") + langSet("b") +
           "</t:termEntry></body></m:text></m:martif>",
       "a\t\t\tb\n"},
      {"names compare with letter case", inBody("<TermEntry>" + langSet("a") + "</TermEntry>"), ""},
      {"an entry counts only directly inside body",
       "<martif><text><termEntry>" + langSet("a") + "</termEntry><body><x>" + entry("b", "c") +
           "</x></body></text></martif>",
       ""},
      {"unknown elements are skipped with their content",
       inBody("<termEntry><note><langSet><ntig><termGrp><term>no</term></termGrp></ntig></langSet>"
              "</note>" +
              langSet("a") + langSet("b") + "</termEntry>"),
       "a\t\t\tb\n"},
      {"term outside ntig is not read",
       inBody("<termEntry><langSet><tig><term>a</term></tig></langSet>" + langSet("b") +
              "</termEntry>"),
       "\t\t\tb\n"},
      {"second ntig replaces the term and keeps the note it lacks",
       inBody("<termEntry><langSet><ntig><termGrp><term>one</term><termNote>N</termNote>"
              "</termGrp></ntig><ntig><termGrp><term>two</term></termGrp></ntig></langSet>"
              "</termEntry>"),
       "two\tN\t\t\n"},
      {"the last occurrence of a string element wins, even empty",
       inBody("<termEntry><langSet><ntig><termGrp><term>a</term><term/></termGrp></ntig>"
              "</langSet></termEntry>"),
       "\t\t\t\n"},
      {"a second body and text add their entries after the first",
       "<martif><text><body>" + entry("a", "b") + "</body><body>" + entry("c", "d") +
           "</body></text><text><body>" + entry("e", "f") + "</body></text></martif>",
       "a\t\t\tb\nc\t\t\td\ne\t\t\tf\n"},
      {"predefined entities and character references",
       inBody(entry("&lt;&gt;&amp;&apos;&quot;", "&#233;&#xE9;&#x1F600;")),
       "<>&'\"\t\t\t\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\n"},
      {"CDATA is kept as it stands", inBody(entry("a<![CDATA[&amp;<b>]]>c", "x")),
       "a&amp;<b>c\t\t\tx\n"},
      {"line ends become LF, a CR reference stays",
       inBody("<termEntry>" + langSet("t", "", "a\r\nb\rc\nd&#13;") + "</termEntry>"),
       "t\t\ta\nb\nc\nd\r\t\n"},
      {"text of inline children, comments and PIs is left out",
       inBody(entry("a<hi>b</hi>c<!--d-->e<?p f?>g", "x")), "aceg\t\t\tx\n"},
      {"whitespace is not trimmed, tabs and LF pass unchanged", inBody(entry("  a\tb\n ", "")),
       "  a\tb\n \t\t\t\n"},
      {"position decides source and target; a third set is not written",
       inBody("<termEntry><langSet xml:lang=\"de\"><ntig><termGrp><term>Katze</term></termGrp>"
              "</ntig></langSet>" +
              langSet("cat") + langSet("chat") + "</termEntry>"),
       "Katze\t\t\tcat\n"},
      {"missing language sets read as empty",
       inBody("<termEntry/><termEntry>" + langSet("a") + "</termEntry>"), "\t\t\t\na\t\t\t\n"},
      {"prolog is passed over",
       "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n"
       "stray text <!-- <martif> --> < <?pi <x>?>\n"
       "<!DOCTYPE martif SYSTEM \"x.dtd\" [<!ENTITY e \"]>\"> <!-- ]> --> <?p ]>?>]>\n" +
           inBody(entry("a", "b")),
       "a\t\t\tb\n"},
      {"a declaration with every part, spaced out",
       "<?xml version = '1.0'\tencoding = \"utf-8\"\r\n standalone='no' ?>" +
           inBody(entry("a", "b")),
       "a\t\t\tb\n"},
      {"a processing instruction whose target begins with xml is no declaration",
       "<?xml-stylesheet href='x.xsl'?>" + inBody(entry("a", "b")), "a\t\t\tb\n"},
      {"what follows the root is not read", inBody(entry("a", "b")) + "<x></y>&bad; \xFF<",
       "a\t\t\tb\n"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to any failure message inside the loop body. The checks are non-fatal,
    // so one bad case does not hide those after it.
    SCOPED_TRACE(c.name);
    const Reading r = readRows(c.xml);
    EXPECT_TRUE(r.outcome.ok()) << outcomeWords(r.outcome);
    EXPECT_EQ(r.rows, c.rows);
  }
}

// The message is a part of the wording that must occur in it, not the whole. It is a bare pointer,
// so text built at run time must live in a named string that outlasts the table.
struct FailureCase {
  const char* name;
  std::string xml;
  const char* rows; // of the entries that survive the failure
  // Line and column both count from 1.
  std::uint64_t line;
  // Counts characters, not bytes: in the last case two spaces, a two-byte and a three-byte
  // character put the end tag at column 5.
  std::uint64_t column;
  const char* message;
};

// Most cases that break in or after the fifth entry put four whole entries first and expect
// exactly their rows. Cases that fail in the declaration or at the root expect no rows, even where
// the document holds the same four entries.
TEST(ReadMartif, FailuresKeepTheEntriesCompletedBeforeThem) {
  const std::string four = entry("1", "a") + entry("2", "b") + entry("3", "c") + entry("4", "d");
  const char* fourRows = "1\t\t\ta\n2\t\t\tb\n3\t\t\tc\n4\t\t\td\n";
  // Column of the fifth entry's start tag in inBody(four + ...).
  const std::uint64_t fifth = inBody("").find("</body>") + four.size() + 1;
  // The unclosed path down to a term, the same 41 bytes that entry() writes before its source
  // term. It serves both as document text and as an offset: fifth + openTerm.size() is the column
  // of the term's first character, which without preceding entries is 21 + 41 = 62.
  const std::string openTerm = "<termEntry><langSet><ntig><termGrp><term>";
  // The name in that case is 59 letters, then a two-byte character, then 40 more letters. A cut
  // after 60 bytes would split the two-byte character, so the text expected stops after the 59th
  // letter.
  const std::string shortened =
      "mismatched end tag </martif>: expected </" + std::string(59, 'n') + "...>";
  // What to do is worded once the front end is known: the reading says what is wrong.
  const std::string latin1 = "unsupported encoding \"ISO-8859-1\": only UTF-8 is read";
  const std::string utf16 = "the file is UTF-16: only UTF-8 is read";
  const std::string utf32 = "the file is UTF-32: only UTF-8 is read";
  // Wide-encoding samples pass an explicit length because they contain zero bytes, at which a
  // string built from a bare literal would end. The place reported depends on the failure: a bad
  // encoding points at the first character of the value (column 31, after 30 characters), an
  // unfinished tag at its "<" (column 9 after <martif>), a document cut short in a term at the
  // position just past its last character, and a duplicate attribute at the second occurrence
  // (column 39). A parameter entity, or a declaration inside a comment, does not count as
  // declaring the entity, so &co; is reported as undefined.
  const FailureCase cases[] = {
      {"empty buffer", "", "", 1, 1, "the file is empty"},
      {"only a prolog", "<?xml version=\"1.0\"?>\n<!-- c -->\n", "", 3, 1, "no root element"},
      {"encoding other than UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + four, "", 1,
       31, latin1.c_str()},
      {"a wide encoding declared in a file whose bytes are not",
       "<?xml version=\"1.0\" encoding=\"utf-16\"?><martif/>", "", 1, 31,
       "the declaration names encoding \"utf-16\", but the file's bytes are not utf-16: if the "
       "file is UTF-8, change the declaration to encoding=\"UTF-8\""},
      {"version other than 1.0", "<?xml version=\"1.1\"?>" + inBody(four), "", 1, 16,
       "unsupported XML version \"1.1\""},
      {"UTF-16 with byte-order mark", std::string("\xFF\xFE<\0m\0", 6), "", 1, 1,
       "the file is UTF-16"},
      {"UTF-16 without byte-order mark", std::string("<\0?\0x\0", 6), "", 1, 1,
       "the file is UTF-16"},
      {"UTF-16 without byte-order mark, a line break first", std::string("\0\n\0<\0m", 6), "", 1, 1,
       utf16.c_str()},
      {"UTF-32 with byte-order mark", std::string("\xFF\xFE\0\0<\0\0\0", 8), "", 1, 1,
       utf32.c_str()},
      {"UTF-32 without byte-order mark, little-endian", std::string(" \0\0\0<\0\0\0?\0\0\0", 12),
       "", 1, 1, "the file is UTF-32"},
      {"UTF-32 without byte-order mark", std::string("\0\0\0<\0\0\0m", 8), "", 1, 1,
       "the file is UTF-32"},
      {"zero bytes that show no wide encoding are binary data",
       std::string("\0<!-- -->\0\0\0 \0", 14) + inBody(entry("a", "b")), "", 1, 1,
       "binary data, not text (byte 0x00): the file is not a term base"},
      {"encoding value shown on one line",
       "<?xml version=\"1.0\" encoding='utf-8\x14 x\n y\xC3\xA9'?>\n<martif/>", "", 1, 31,
       "malformed XML declaration: \"utf-8? x? y??\" is not an encoding name"},
      {"TBX 2019 document",
       "<?xml version=\"1.0\"?>\n<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\" type=\"TBX-Basic\">" +
           inBody(four) + "</tbx>",
       "", 2, 1,
       "root element is <tbx>, expected <martif>: a TBX 2019 (TBX v3) document? only TBX 2008 "
       "term bases (root <martif>) are read; export the term base as TBX 2008"},
      {"HTML page",
       "<!doctype html>\n<HTML lang=\"en\"><head><meta charset=\"utf-8\"><title>x</title>", "", 2,
       1, "root element is <HTML>, expected <martif>: an HTML page, not a term base"},
      {"other root", "<glossary><entry/></glossary>", "", 1, 1,
       "root element is <glossary>, expected <martif>: not a TBX term base"},
      {"a long element name is shortened, never inside a character",
       "<martif><" + std::string(59, 'n') + "\xC3\xA9" + std::string(40, 'x') + "></martif>", "", 1,
       111, shortened.c_str()},
      {"mismatched end tag in the fifth entry", inBody(four + openTerm + "e</termX>"), fourRows, 1,
       fifth + openTerm.size() + 1, "mismatched end tag </termX>: expected </term>"},
      {"mismatched end tag on a line of its own", "<martif>\n  <text>\n  </text\t>\n  </martif:x >",
       "", 4, 3, "mismatched end tag </martif:x>: expected </martif>"},
      {"cut short inside an entry", "<martif><text><body>" + four + openTerm + "e", fourRows, 1,
       fifth + openTerm.size() + 1, "the document ends before the end tag </term>"},
      {"cut short inside a tag", "<martif><text", "", 1, 9, "ends inside unfinished markup"},
      {"entity declared in the DOCTYPE is not expanded",
       "<!DOCTYPE martif [<!ENTITY e \"x\">]>\n" + inBody(four + "<termEntry>&e;</termEntry>"),
       fourRows, 2, fifth + 11,
       "entity &e; is declared in the DOCTYPE, which is not read: only &lt; &gt; &amp; &apos; "
       "&quot; and character references are read; in its place, write the character itself or a "
       "character reference such as &#233;"},
      {"an HTML entity declared in the DOCTYPE",
       "<!DOCTYPE martif [<!ENTITY nbsp \"&#160;\">]>" + inBody(entry("&nbsp;", "")), "", 1, 105,
       "is declared in the DOCTYPE, which is not read: only &lt; &gt; &amp; &apos; &quot; and "
       "character references are read; in its place, write &#160; (no-break space) or the "
       "character itself"},
      // expat points at the start tag of an element whose attribute refers to an entity.
      {"entity declared in the DOCTYPE, referred to in an attribute",
       "<!DOCTYPE martif SYSTEM 'm.dtd' [\n<!-- <!ENTITY c 'x'> -->\n<!ENTITY\tco.1 SYSTEM "
       "'c.xml'>]>\n" +
           inBody("<termEntry id='a&co.1;'/>"),
       "", 4, 21, "entity &co.1; is declared in the DOCTYPE, which is not read"},
      {"undefined entity",
       "<!DOCTYPE martif [<!ENTITY % co \"x\"> <!-- <!ENTITY co 'y'> -->]>" +
           inBody(entry("&co;", "")),
       "", 1, 126,
       "undefined entity &co;, not one of XML's five (&lt; &gt; &amp; &apos; &quot;): write the "
       "character itself or a character reference such as &#233;"},
      {"undefined entity without a DOCTYPE", inBody(entry("&nbsp;", "")), "", 1, 62,
       "undefined entity &nbsp;, not one of XML's five (&lt; &gt; &amp; &apos; &quot;): write "
       "&#160; (no-break space) or the character itself"},
      {"an accented small letter", inBody(entry("&eacute;", "")), "", 1, 62,
       "undefined entity &eacute;, not one of XML's five (&lt; &gt; &amp; &apos; &quot;): write "
       "&#233; (small e with acute accent) or the character itself"},
      {"an accented capital", inBody(entry("&Uuml;", "")), "", 1, 62,
       ": write &#220; (capital u with diaeresis) or the character itself"},
      {"a name of the wrong case is no HTML entity", inBody(entry("&NBSP;", "")), "", 1, 62,
       "undefined entity &NBSP;, not one of XML's five (&lt; &gt; &amp; &apos; &quot;): write the "
       "character itself or a character reference such as &#233;"},
      {"in an attribute", inBody("<termEntry id='&rsquo;'/>"), "", 1, 21,
       ": write &#8217; (right single quotation mark) or the character itself"},
      {"reference to a character XML forbids", inBody(four + entry("&#0;", "x")), fourRows, 1,
       fifth + openTerm.size(), "character reference to a character that XML does not allow"},
      {"invalid UTF-8", inBody(four + entry("\xC3\x28", "x")), fourRows, 1, fifth + openTerm.size(),
       "invalid UTF-8 byte sequence"},
      {"a name character XML forbids is valid UTF-8", inBody(four + "<termEntry><a\xC2\xB8/>"),
       fourRows, 1, fifth + 13, "not well-formed: a character or markup that XML does not allow"},
      {"a character XML forbids is valid UTF-8", inBody(four + entry("\xEF\xBF\xBE", "x")),
       fourRows, 1, fifth + openTerm.size(), "not well-formed: a character or markup"},
      {"unquoted attribute", inBody("<termEntry id=1/>"), "", 1, 35, "not well-formed"},
      {"duplicate attribute", inBody("<termEntry id='1' id='2'/>"), "", 1, 39,
       "duplicate attribute"},
      {"line and column count from the start of the file",
       "<?xml version=\"1.0\"?>\r\n<!--\r\n-->\n  <martif>\n  \xC3\xA4\xE2\x82\xAC</x>", "", 5, 5,
       "mismatched end tag </x>: expected </martif>"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = readRows(c.xml);
    EXPECT_FALSE(r.outcome.ok());
    EXPECT_EQ(r.rows, c.rows);
    EXPECT_EQ(r.outcome.line, c.line);
    EXPECT_EQ(r.outcome.column, c.column);
    // Looks for the message as a substring, so a case may give just the telling part. On failure
    // the full wording is printed.
    EXPECT_NE(outcomeWords(r.outcome).find(c.message), std::string::npos)
        << outcomeWords(r.outcome);
  }
}

// A name that means the bytes are already UTF-8 asks only for the declaration to change; any
// other name asks for the file to be converted as well.
TEST(ReadMartif, EncodingAdviceByWhatTheNameMeans) {
  const std::string declarationOnly =
      "only the name UTF-8 is read; the bytes need no conversion, only the declaration must "
      "change, to encoding=\"UTF-8\"";
  // The message is a std::string here because most cases append the shared advice. The "utf-88"
  // case shows that a name merely beginning like a UTF-8 alias is not taken for one.
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"utf8", "unsupported encoding name \"utf8\" (another name of UTF-8): " + declarationOnly},
      {"UTF_8", "(another name of UTF-8): " + declarationOnly},
      {"csUTF8", "(another name of UTF-8): " + declarationOnly},
      {"US-ASCII", "unsupported encoding name \"US-ASCII\" (a name of ASCII, which UTF-8 "
                   "contains): " +
                       declarationOnly},
      {"ascii", "(a name of ASCII, which UTF-8 contains): " + declarationOnly},
      {"ANSI_X3.4-1968", "(a name of ASCII, which UTF-8 contains): " + declarationOnly},
      {"ISO-8859-1", "unsupported encoding \"ISO-8859-1\": only UTF-8 is read"},
      {"UTF-7", "unsupported encoding \"UTF-7\": only UTF-8 is read"},
      {"utf-88", "unsupported encoding \"utf-88\": only UTF-8 is read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r =
        readRows("<?xml version=\"1.0\" encoding=\"" + std::string(c.name) + "\"?><martif/>");
    EXPECT_FALSE(r.outcome.ok());
    // The same for every case, since the markup before the value is fixed: 20 characters up to the
    // attribute and 10 for encoding=" put the value at column 31.
    EXPECT_EQ(r.outcome.column, 31u);
    EXPECT_NE(outcomeWords(r.outcome).find(c.message), std::string::npos)
        << outcomeWords(r.outcome);
  }
}

// Holds the declaration alone; the loop appends the root element, so a reading that passed over
// the fault would succeed and be noticed.
struct DeclarationCase {
  const char* xml; // followed by <martif/>
  unsigned long column;
  const char* message; // after "malformed XML declaration: "
};

// The XML declaration is read by its grammar; a declaration that breaks it is refused with
// what is wrong, never passed over: it could hide an encoding.
TEST(ReadMartif, MalformedXmlDeclarations) {
  // Columns point at the spot where the grammar breaks. For an unquoted standalone that is the
  // value itself (20 + 11 characters before it, so 32); for a missing space it is the attribute
  // name right after the closing quote (20); for a quote never closed it is the opening quote
  // (15), because a value opened with a double quote is not ended by a single one. A byte that is
  // not ASCII is shown as "?" in the message.
  const DeclarationCase cases[] = {
      {"<?xml version=\"1.0\" standalone=yes encoding=\"latin1\"?>", 32,
       "the value of standalone must be quoted"},
      {"<?xml?>", 6, "version is required"},
      {"<?xml encoding=\"UTF-8\"?>", 7, "version is required and must come first"},
      {"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>", 38,
       "encoding must come before standalone"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-8\"?>", 38,
       "encoding is given twice"},
      {"<?xml version=\"1.0\"encoding=\"UTF-8\"?>", 20, "white space is needed before encoding"},
      {"<?xml version=\"1.0\" standalone=\"Yes\"?>", 33,
       "standalone must be \"yes\" or \"no\", not \"Yes\""},
      {"<?xml version=\"1.0\" lang=\"en\"?>", 21,
       "\"lang\" is not allowed: only version, encoding and standalone are, in that order"},
      {"<?xml version=\"1.0\" \xFFx=\"1\"?>", 21,
       "\"?x\" is not allowed: only version, encoding and standalone are, in that order"},
      {"<?xml version \"1.0\"?>", 15, "= is needed after version"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\">", 37, "\">\" where standalone or ?> belongs"},
      {"<?xml version=\"1.0' ?>", 15, "the quote of the value of version is never closed"},
  };
  for (const DeclarationCase& c : cases) {
    SCOPED_TRACE(c.xml);
    const Reading r = readRows(std::string(c.xml) + "<martif/>");
    EXPECT_FALSE(r.outcome.ok());
    // Both are checked because the appended <martif/> is a valid root: neither may suggest that
    // the reader got as far as it.
    EXPECT_FALSE(r.outcome.rootRead);
    EXPECT_TRUE(r.outcome.failedBeforeRoot());
    EXPECT_EQ(r.outcome.line, 1u);
    EXPECT_EQ(r.outcome.column, c.column);
    // Compares the whole wording, unlike the substring searches above, so the prefix and each
    // message must match exactly.
    EXPECT_EQ(outcomeWords(r.outcome), std::string("malformed XML declaration: ") + c.message);
  }
  // The line break is what makes this declaration late. A byte-order mark directly followed by a
  // declaration is accepted, as the prolog case of ReadingRules shows.
  const Reading late = readRows("\xEF\xBB\xBF\n<?xml version=\"1.0\"?><martif/>");
  EXPECT_EQ(late.outcome.line, 2u);
  EXPECT_EQ(late.outcome.column, 1u);
  EXPECT_EQ(outcomeWords(late.outcome),
            "an XML declaration may stand only at the start of the file");
}

// A failure before the root leaves every field empty, not only the entries.
TEST(ReadMartif, FailureBeforeTheRootLeavesMartifEmpty) {
  // The root carries a type on purpose: if reading went on past the refused declaration, Type
  // would hold "TBX".
  const Reading r = readRows("<?xml version=\"1.0\" encoding=\"latin1\"?><martif type=\"TBX\"/>");
  EXPECT_FALSE(r.outcome.ok());
  EXPECT_TRUE(r.martif.Type.empty());
  // The name must be an empty string and not a null pointer, which EXPECT_STREQ tells apart.
  EXPECT_STREQ(r.martif.XMLName.Local, "");
}

} // namespace

// A row whose field is as long as a block or more takes the field's bytes over (the entry's
// field is left empty) and is the row addRow copies, wherever the long field stands, alone or
// between rows, and once stores are joined by moving blocks or by copying them.
TEST(RowStore, ALongFieldIsTakenOverIntoItsRow) {
  const std::string longText(40, 'x');
  // Builds a fresh entry whose field number 0 to 3, in row order, is the long one; -1 makes them
  // all short. The short row is "s\tn\t\tt\n". The long target gets an extra tab at its end, so it
  // is 41 bytes and the row must keep that tab before its line feed.
  const auto entryWith = [&](int field) {
    TermEntry entry;
    entry.LangSets.resize(2);
    entry.LangSets[0].Ntg.TermGroup.Term = field == 0 ? longText : "s";
    entry.LangSets[0].Ntg.TermGroup.TermNote = field == 1 ? longText : "n";
    entry.LangSets[0].DGrp.Description = field == 2 ? longText : "";
    entry.LangSets[1].Ntg.TermGroup.Term = field == 3 ? longText + "\t" : "t";
    return entry;
  };
  // Joins all blocks into one string, so two stores compare equal when their bytes agree, however
  // these are split into blocks.
  const auto bytesOf = [](const RowStore& store) {
    std::string bytes;
    eachRowBlock(store, [&](std::string_view b) {
      bytes += b;
      return true;
    });
    return bytes;
  };
  // The long text of 40 bytes reaches a block size of 8 but not one of 64, so both sides of the
  // take-over limit are run for each field.
  for (const std::size_t blockSize : {std::size_t{8}, std::size_t{64}})
    for (int field = 0; field < 4; ++field) {
      SCOPED_TRACE("block of " + std::to_string(blockSize) + ", field " + std::to_string(field));
      RowStore taken, copied;
      taken.blockSize = copied.blockSize = blockSize;
      // Puts the long row between two short ones, so that order is checked on both sides of it.
      for (int i = 0; i < 3; ++i) {
        TermEntry entry = entryWith(i == 1 ? field : -1);
        // Must come before takeRow, which may empty a field of the same entry; the copy would then
        // lack it.
        addRow(copied, entry);
        takeRow(taken, entry);
        if (i == 1 && blockSize <= longText.size()) {
          // Had the long field stayed, the lengths would add up to at least 40. With it gone the
          // short ones give at most 3, for example "s", "n" and "t" when the definition was taken.
          const RowFields left = rowFields(entry);
          EXPECT_LT(left.sourceTerm.size() + left.sourceTermNote.size() +
                        left.sourceDefinition.size() + left.targetTerm.size(),
                    longText.size());
        }
      }
      EXPECT_EQ(bytesOf(taken), bytesOf(copied));
      EXPECT_EQ(taken.rows, copied.rows);
      EXPECT_EQ(taken.bytes, copied.bytes);
      // The receiving store gets either blocks of 8 bytes, no larger than those of the appended
      // store, or blocks of 1048576 bytes, far more than all the rows here need.
      for (const std::size_t laterSize : {std::size_t{8}, std::size_t{1} << 20}) {
        RowStore joined, later;
        joined.blockSize = laterSize;
        later.blockSize = blockSize;
        for (int i = 0; i < 3; ++i) {
          TermEntry entry = entryWith(i == 1 ? field : -1);
          // Only the first row goes to the receiving store, so the appended one begins with the
          // long row and the join falls right before it.
          takeRow(i == 0 ? joined : later, entry);
        }
        appendRows(joined, later);
        // The reference was filled with other block sizes in some rounds, so this also requires
        // that block size never shows in the bytes. The two totals below must be carried over by
        // the join as well.
        EXPECT_EQ(bytesOf(joined), bytesOf(copied));
        EXPECT_EQ(joined.bytes, copied.bytes);
        EXPECT_EQ(joined.rows, copied.rows);
      }
    }
}
