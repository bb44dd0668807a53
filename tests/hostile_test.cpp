// Hostile and huge documents, generated in memory: deep nesting, huge tokens, many entries and
// names, forbidden characters by reference, and entity bombs in a DOCTYPE that is never read.

#include "reading/reading.hpp"
#include "termbase/glossary.hpp"
#include "tree_dump.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

constexpr size_t million = 1'000'000;
constexpr size_t hundredMB = 100'000'000;

std::string repeat(std::string_view piece, size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i)
    s += piece;
  return s;
}

std::string row(const Martif& m, size_t index) {
  std::string out;
  appendRow(out, m.MartifText.MartifBody.TermEntries.at(index));
  return out;
}

// Reads doc in one pass into m, once more in pieces on two threads in chunks of 4 KiB, and
// once by expat alone in chunks of 64 bytes, which must give the same tree and outcome; the
// buffers of the last two are overwritten as they go back.
ReadOutcome readEveryWay(const std::string& doc, Martif& m) {
  const ReadOutcome outcome = readMartif(doc, m);
  Martif inPieces;
  ReadSettings settings;
  settings.threads = 2;
  settings.pieceSize = doc.size() / 7 + 1;
  settings.chunks.chunk = 4096;
  settings.probes.scribble = true;
  const ReadOutcome other = readMartif(doc, inPieces, settings);
  EXPECT_EQ(dump(other), dump(outcome));
  EXPECT_TRUE(sameTree(inPieces, m));
  Martif byExpat;
  ReadSettings expatOnly;
  expatOnly.probes.reader = Reader::ExpatOnly;
  expatOnly.chunks.chunk = 64;
  expatOnly.chunks.carry = 64;
  expatOnly.probes.scribble = true;
  const ReadOutcome expat = readMartif(doc, byExpat, expatOnly);
  EXPECT_EQ(dump(expat), dump(outcome));
  EXPECT_TRUE(sameTree(byExpat, m));
  return outcome;
}

size_t entries(const Martif& m) { return m.MartifText.MartifBody.TermEntries.size(); }

const std::string head = "<martif><text><body>";
const std::string tail = "</body></text></martif>";
const std::string pair = "<termEntry><langSet><ntig><termGrp><term>a</term></termGrp></ntig>"
                         "</langSet><langSet><ntig><termGrp><term>b</term></termGrp></ntig>"
                         "</langSet></termEntry>";

// Nesting costs heap, never stack: a million elements deep, as skipped content around the
// entries, inside a term, and left open at the end.
TEST(Hostile, AMillionNestedElements) {
  const std::string open = repeat("<a>", million), close = repeat("</a>", million);
  {
    Martif m;
    const ReadOutcome r = readEveryWay(head + pair + open + pair + close + pair + tail, m);
    ASSERT_TRUE(r.ok()) << outcomeWords(r);
    ASSERT_EQ(entries(m), 2u);
    EXPECT_EQ(row(m, 1), "a\t\t\tb\n");
  }
  {
    Martif m;
    const ReadOutcome r = readEveryWay(head + "<termEntry><langSet><ntig><termGrp><term>x" + open +
                                           "skipped" + close +
                                           "y</term></termGrp></ntig>"
                                           "</langSet></termEntry>" +
                                           tail,
                                       m);
    ASSERT_TRUE(r.ok()) << outcomeWords(r);
    EXPECT_EQ(row(m, 0), "xy\t\t\t\n");
  }
  {
    Martif m;
    const std::string doc = head + pair + "<termEntry>" + open;
    const ReadOutcome r = readEveryWay(doc, m);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(outcomeWords(r), "the document ends before the end tag </a>");
    EXPECT_EQ(r.column, doc.size() + 1);
    EXPECT_EQ(entries(m), 1u);
  }
}

// One token spans many of the slices the document is fed in.
TEST(Hostile, AHundredMegabyteTextAndAttribute) {
  const std::string big(hundredMB, 'x');
  {
    Martif m;
    const ReadOutcome r =
        readEveryWay(head + "<termEntry><langSet><ntig><termGrp><term>" + big +
                         "</term></termGrp></ntig></langSet></termEntry>" + pair + tail,
                     m);
    ASSERT_TRUE(r.ok()) << outcomeWords(r);
    ASSERT_EQ(entries(m), 2u);
    EXPECT_TRUE(m.MartifText.MartifBody.TermEntries[0].LangSets.at(0).Ntg.TermGroup.Term == big);
    EXPECT_EQ(row(m, 1), "a\t\t\tb\n");
  }
  {
    Martif m;
    const ReadOutcome r = readEveryWay(
        head + "<termEntry id=\"" + big + "\"/><x skipped=\"" + big + "\"/>" + pair + tail, m);
    ASSERT_TRUE(r.ok()) << outcomeWords(r);
    ASSERT_EQ(entries(m), 2u);
    EXPECT_EQ(row(m, 0), "\t\t\t\n");
    EXPECT_EQ(row(m, 1), "a\t\t\tb\n");
  }
}

TEST(Hostile, TenMillionEmptyEntries) {
  constexpr size_t count = 10 * million;
  Martif m;
  const ReadOutcome r = readEveryWay(head + repeat("<termEntry/>", count) + pair + tail, m);
  ASSERT_TRUE(r.ok()) << outcomeWords(r);
  ASSERT_EQ(entries(m), count + 1);
  EXPECT_EQ(row(m, count - 1), "\t\t\t\n");
  EXPECT_EQ(row(m, count), "a\t\t\tb\n");
}

// Names are matched by their local part and namespaces are not resolved: a million prefixes,
// each declared and used once, read like any other names.
TEST(Hostile, AMillionDistinctNamespacePrefixes) {
  std::string doc = head;
  for (size_t i = 0; i < million; ++i) {
    const std::string n = std::to_string(i);
    doc.append("<p").append(n).append(":termEntry xmlns:p").append(n).append("='urn:");
    doc.append(n).append("'><langSet><ntig><termGrp><term>").append(n);
    doc.append("</term></termGrp></ntig></langSet></p").append(n).append(":termEntry>");
  }
  Martif m;
  const ReadOutcome r = readEveryWay(doc + tail, m);
  ASSERT_TRUE(r.ok()) << outcomeWords(r);
  ASSERT_EQ(entries(m), million);
  EXPECT_EQ(row(m, million - 1), "999999\t\t\t\n");
}

TEST(Hostile, AMillionNamespaceDeclarationsOnOneElement) {
  std::string declarations;
  for (size_t i = 0; i < million; ++i)
    declarations += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
  Martif m;
  const ReadOutcome r = readEveryWay("<martif" + declarations + "><text><body>" + pair + tail, m);
  ASSERT_TRUE(r.ok()) << outcomeWords(r);
  EXPECT_EQ(row(m, 0), "a\t\t\tb\n");
}

// A reference can never bring in a character XML forbids, in text or in an attribute value,
// and only the predefined entities are known.
TEST(Hostile, ReferencesToForbiddenCharactersAreRefused) {
  const char* refused[] = {
      "&#0;",
      "&#x0;",
      "&#1;",
      "&#x8;",
      "&#xB;",
      "&#xC;",
      "&#x1F;",
      "&#xD800;",
      "&#xDBFF;",
      "&#xDC00;",
      "&#xDFFF;",
      "&#xFFFE;",
      "&#xFFFF;",
      "&#x110000;",
      "&#1114112;",
      "&#x7FFFFFFF;",
      "&#xFFFFFFFF;",
      "&#x100000000000000000041;",
      "&#99999999999999999999999;",
  };
  for (const char* ref : refused) {
    SCOPED_TRACE(ref);
    for (const std::string& doc : {head + pair + "<termEntry><langSet><ntig><termGrp><term>" + ref +
                                       "</term></termGrp></ntig></langSet></termEntry>" + tail,
                                   head + pair + "<termEntry id=\"" + ref + "\"/>" + tail}) {
      Martif m;
      const ReadOutcome r = readEveryWay(doc, m);
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(outcomeWords(r), "character reference to a character that XML does not allow");
      ASSERT_EQ(entries(m), 1u);
      EXPECT_EQ(row(m, 0), "a\t\t\tb\n");
    }
  }
  const char* notReferences[] = {"&#;", "&#x;", "&#xG;", "&#-1;", "&# 65;", "&#65", "&;", "&e"};
  for (const char* ref : notReferences) {
    SCOPED_TRACE(ref);
    Martif m;
    const ReadOutcome r =
        readEveryWay(head + pair + "<termEntry>" + ref + "</termEntry>" + tail, m);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(entries(m), 1u);
  }
  // The edges of what is allowed.
  Martif m;
  const ReadOutcome r =
      readEveryWay(head +
                       "<termEntry><langSet><ntig><termGrp><term>&#x9;&#xA;&#xD;&#x20;&#xD7FF;"
                       "&#xE000;&#xFFFD;&#x10000;&#x10FFFF;&#0000065;</term></termGrp></ntig>"
                       "</langSet></termEntry>" +
                       tail,
                   m);
  ASSERT_TRUE(r.ok()) << outcomeWords(r);
  EXPECT_EQ(row(m, 0), "\t\n\r \xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"
                       "A\t\t\t\n");
}

// The DOCTYPE is passed over unread: nothing declared in it is expanded, so an entity bomb
// costs nothing and a reference to one of its entities is refused.
TEST(Hostile, EntityBombsInTheDoctypeAreNeverExpanded) {
  std::string subset = "<!ENTITY lol0 \"lol\">";
  for (int i = 1; i <= 9; ++i)
    subset += "<!ENTITY lol" + std::to_string(i) + " \"" +
              repeat("&lol" + std::to_string(i - 1) + ";", 10) + "\">";
  const std::string bombs[] = {
      "<!DOCTYPE martif [" + subset + "]>",
      // The same tree through parameter entities, and an external entity.
      "<!DOCTYPE martif [<!ENTITY % p0 \"<!ENTITY lol9 '&#x26;lol8;'>\">%p0;" + subset +
          "<!ENTITY ext SYSTEM \"file:///dev/zero\">]>",
  };
  for (const std::string& doctype : bombs) {
    for (const char* ref : {"&lol9;", "&ext;"}) {
      SCOPED_TRACE(ref);
      Martif m;
      const std::string beforeRef = doctype + "\n" + head + pair +
                                    "<termEntry><langSet><ntig>"
                                    "<termGrp><term>";
      const ReadOutcome r = readEveryWay(beforeRef + ref +
                                             "</term></termGrp></ntig></langSet>"
                                             "</termEntry>" +
                                             tail,
                                         m);
      EXPECT_FALSE(r.ok());
      const std::string name = std::string(ref).substr(1, std::strlen(ref) - 2);
      const bool declared = doctype.find("<!ENTITY " + name + " ") != std::string::npos;
      EXPECT_EQ(outcomeWords(r).rfind(declared ? std::string("entity ") + ref +
                                                     " is declared in the DOCTYPE"
                                               : std::string("undefined entity ") + ref,
                                      0),
                0u)
          << outcomeWords(r);
      EXPECT_EQ(r.line, 2u);
      EXPECT_EQ(r.column, beforeRef.size() - doctype.size());
      ASSERT_EQ(entries(m), 1u);
      EXPECT_EQ(row(m, 0), "a\t\t\tb\n");
    }
    // Declared but never referenced: the document reads as if the DOCTYPE were not there.
    Martif m;
    const ReadOutcome r = readEveryWay(doctype + head + pair + tail, m);
    ASSERT_TRUE(r.ok()) << outcomeWords(r);
    EXPECT_EQ(entries(m), 1u);
  }
}

} // namespace
