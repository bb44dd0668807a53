// A document read in pieces on several threads gives what one pass gives, wherever the pieces
// begin: at entries, inside comments, CDATA, processing instructions and deeper elements that
// hold "<termEntry", in a second body, after the root, and with faults on either side.

#include "corpus.hpp"
#include "reading/reading.hpp"
#include "same_reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

std::string entry(int i, const std::string& inside = "") {
  const std::string n = std::to_string(i);
  return "<termEntry id=\"e" + n + "\">\r\n  <langSet xml:lang=\"en\"><descripGrp><descrip>d" + n +
         " \xC3\xA9t\xC3\xA9\nline</descrip></descripGrp><ntig><termGrp><term>t" + n + inside +
         "</term><termNote>n&amp;" + n +
         "</termNote></termGrp></ntig></langSet>\n  <langSet xml:lang=\"de\"><ntig><termGrp>"
         "<term>\xE2\x82\xAC" +
         n + "</term></termGrp></ntig></langSet>\n</termEntry>\n";
}

// A term base of count entries; entry i's term holds what inside gives for i, and what stands
// before entry i in body is between[i].
std::string base(int count, const std::vector<std::pair<int, std::string>>& inside = {},
                 const std::vector<std::pair<int, std::string>>& between = {},
                 const std::string& after = "") {
  std::string doc = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<martif type=\"TBX\" xml:lang=\"en\"><martifHeader>h</martifHeader>\n"
                    "<text>\n<body>\n";
  for (int i = 0; i < count; ++i) {
    for (const auto& [at, text] : between)
      if (at == i)
        doc += text;
    std::string extra;
    for (const auto& [at, text] : inside)
      if (at == i)
        extra += text;
    doc += entry(i, extra);
  }
  return doc + "</body>\n</text>\n</martif>\n" + after;
}

void expectSame(const std::string& doc) {
  Martif one;
  const ReadOutcome outcome = readGuarded(doc, one, {});
  // The fast reader, with expat where it is not sure, reads as expat alone does.
  ReadSettings expatOnly;
  expatOnly.probes.reader = Reader::ExpatOnly;
  Martif byExpat;
  EXPECT_EQ(dump(readGuarded(doc, byExpat, expatOnly)), dump(outcome));
  EXPECT_EQ(dump(byExpat), dump(one));
  expectSameInPieces(doc, dump(one), outcome);
}

TEST(Pieces, SameTreeAndOutcomeAsOnePass) {
  std::string crLines;
  for (int i = 0; i < 1500; ++i)
    crLines += "\r\n\r\n";
  const std::string fakeEntry = "<termEntry><langSet><ntig><termGrp><term>fake</term></termGrp>"
                                "</ntig></langSet></termEntry>";
  const struct {
    const char* name;
    std::string doc;
  } cases[] = {
      {"clean", base(60)},
      {"entries with a prefix", "<m:martif><m:text><m:body>" +
                                    [] {
                                      std::string s;
                                      for (int i = 0; i < 30; ++i)
                                        s += "<t" + std::to_string(i % 3) + ":termEntry>" +
                                             entry(i) + "</t" + std::to_string(i % 3) +
                                             ":termEntry>";
                                      return s;
                                    }() +
                                    "</m:body></m:text></m:martif>"},
      {"entries in a comment", base(40, {}, {{5, "<!-- " + fakeEntry + fakeEntry + " -->"}})},
      {"entries in CDATA", base(40, {{7, "<![CDATA[" + fakeEntry + "<termEntry ]]>"}})},
      {"entries in a processing instruction", base(40, {}, {{9, "<?pi " + fakeEntry + "?>"}})},
      {"entries in a deeper element",
       base(40, {}, {{3, "<note>" + fakeEntry + fakeEntry + "</note>"}})},
      // Open elements whose names, run together, are the same text.
      {"names that run together alike",
       "<martif><text><a:textb:body><termEntry/></a:textb:body></text><texta:text><b:body>"
       "<termEntry/></b:body></texta:text></martif>"},
      {"names that run together alike, closed crosswise",
       "<martif><text><a:textb:body><termEntry/></a:textb:body></text><texta:text><b:body>"
       "<termEntry/></a:textb:body></text></martif>"},
      {"a second text and body, a header after the text",
       base(20) + "<text><body>" + entry(99) + "</body></text><martifHeader>late</martifHeader>"},
      {"a second body with another name",
       [&] {
         std::string doc = base(20);
         doc.insert(doc.rfind("</body>"),
                    "</body><b:body>" + entry(50) + entry(51) + "</b:body><body>");
         return doc;
       }()},
      {"entries after the root", base(20, {}, {}, entry(1) + entry(2) + "</body></text></martif>")},
      {"junk after the root", base(20, {}, {}, "<termEntry></x>&bad; \xFF")},
      // Entries far longer than a piece are cut into pieces that begin at no split point:
      // their text, a look-alike and a split point's tag near a cut, a fault inside, the root's
      // end and what follows it in such a piece.
      // Line ends of every kind, so that pieces are cut between CR and LF too.
      {"entries longer than many pieces",
       base(12, {{2, std::string(9000, 'x')},
                 {3, "<b>" + crLines + "</b>"},
                 {7, std::string(3000, 'y') + "<termEntry " + std::string(3000, 'z')}})},
      {"a fault inside an entry longer than many pieces",
       base(12, {{4, std::string(7000, 'x') + "&bad;" + std::string(7000, 'x')}})},
      {"a long entry last, then the root's end and junk",
       base(6, {{5, std::string(9000, 'x')}}, {}, std::string(4000, ' ') + "<x>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectSame(c.doc);
  }
}

// The facts for the warnings after the rows count their lines from the piece that found them.
TEST(Pieces, SameFactsAsOnePass) {
  std::string whole = base(60);
  for (size_t at = whole.find("\nline"); at != std::string::npos; at = whole.find("\nline", at))
    whole[at] = ' ';
  const std::string oneSet = "<termEntry>\r\n<langSet><tig><term>t</term></tig></langSet>"
                             "</termEntry>\n";
  const std::string tab = "<termEntry><langSet><ntig><termGrp><term>a\tb</term></termGrp></ntig>"
                          "</langSet></termEntry>\n";
  for (const size_t at : {size_t{0}, whole.size() / 2, whole.rfind("<termEntry")}) {
    std::string doc = whole;
    const size_t entryAt = doc.find("<termEntry", at);
    doc.insert(entryAt, oneSet + "\n\n" + tab);
    const std::string line = std::to_string(
        std::count(doc.begin(), doc.begin() + static_cast<std::ptrdiff_t>(entryAt), '\n') + 1);
    const std::string tabLine = std::to_string(std::stoi(line) + 4);
    SCOPED_TRACE("line " + line);
    // The tallies of the entries without a term, with a <tig>, with one set and with a tab; the
    // languages' follow.
    const std::string tallies = "entries=62 termless=1@" + line + " termInTig=1@" + line +
                                " fewLangSets=2@" + line + " splitRow=1@" + tabLine + " ";
    EXPECT_EQ(factsInOnePass(doc).substr(0, tallies.size()), tallies);
    expectSame(doc);
  }
}

// In one pass the input behind the parser is given back as it goes, the entry being read
// included: the line of an entry that spans the point given back is still found.
TEST(Pieces, FirstLinesFoundBeforeTheInputIsGivenBack) {
  const std::string filler = "<termEntry><langSet><ntig><termGrp><term>t</term></termGrp></ntig>"
                             "</langSet></termEntry>\n";
  std::string doc = "<martif><text><body>\n";
  while (doc.size() < (size_t{1} << 20) - 100)
    doc += filler;
  const size_t entryAt = doc.size();
  const auto line = static_cast<std::uint64_t>(std::count(doc.begin(), doc.end(), '\n') + 1);
  doc += "<termEntry>" + std::string(300, '\n') +
         "<langSet><ntig><termGrp><term>a\tb</term></termGrp></ntig></langSet></termEntry>\n";
  doc += filler + "</body></text></martif>\n";
  Martif m;
  EntryFacts facts;
  ReadSettings settings;
  settings.facts = &facts;
  // expat gives back the input behind it as it reads a stretch; the fast reader, only
  // once it has finished one.
  settings.probes.reader = Reader::ExpatOnly;
  size_t givenBack = 0;
  settings.probes.parsed = [&](std::string_view parsed) {
    // What is given back is gone: blank it.
    givenBack = std::max(givenBack, parsed.size());
    std::fill(doc.begin(), doc.begin() + static_cast<std::ptrdiff_t>(givenBack), ' ');
  };
  ASSERT_TRUE(readMartif(doc, m, settings).ok());
  EXPECT_GT(givenBack + 1000, entryAt);
  EXPECT_EQ(facts.splitRow.count, 1u);
  EXPECT_EQ(facts.splitRow.firstLine, line);
  EXPECT_EQ(facts.fewLangSets.count, facts.entries);
  EXPECT_EQ(facts.fewLangSets.firstLine, 2u);
}

TEST(Pieces, FaultsAnywhereGiveTheFirstOne) {
  std::vector<std::string> docs;
  // One fault each, moved through the document so that it falls at, before and after the
  // places where pieces begin.
  for (int at = 0; at < 30; at += 3) {
    docs.push_back(base(30, {{at, "</termX>"}}));
    docs.push_back(base(30, {{at, "&undefined;"}}));
    docs.push_back(base(30, {{at, "\xC3\x28"}}));
    docs.push_back(base(30, {}, {{at, "<"}}));
    docs.push_back(base(30, {}, {{at, "</body>"}}));
  }
  // A look-alike entry tag in an attribute value, where '<' may not stand.
  docs.push_back(base(40, {}, {{11, "<x a='<termEntry>'/>"}}));
  // Two faults: the first in document order is the one told.
  docs.push_back(base(30, {{4, "&#0;"}, {25, "</x>"}}));
  docs.push_back(base(30, {{25, "&#0;"}, {4, "<!-- unclosed"}}));
  // Cut short: in an entry, in a tag, in a comment, in a character.
  const std::string whole = base(30);
  for (const size_t cut : {whole.size() / 2, whole.size() / 3 + 7, whole.size() - 30,
                           whole.find("\xE2\x82\xAC"
                                      "17") +
                               1})
    docs.push_back(whole.substr(0, cut));
  for (size_t i = 0; i < docs.size(); ++i) {
    SCOPED_TRACE("document " + std::to_string(i));
    expectSame(docs[i]);
  }
}

// A base of a few MiB read as the program reads it on one processor, and on two and four:
// the same tree and outcome with the colliding names above and with faults at the places
// where pieces begin.
TEST(Pieces, AsTheProgramReadsOnEveryProcessor) {
  // With alike, the entries stand in turns in text/a:textb:body and texta:text/b:body, a few
  // hundred KB at a time.
  const auto generated = [](const std::string& fault, bool alike = false) {
    std::string doc = alike ? "<martif><text><a:textb:body>" : "<martif><text><body>";
    bool second = false;
    size_t nextMib = 1;
    for (int i = 0; doc.size() < (size_t{5} << 20); ++i) {
      // A fault in the first entry after each MiB, where a piece is about to begin.
      const bool faultHere = doc.size() > (nextMib << 20);
      if (faultHere)
        ++nextMib;
      doc += entry(i, faultHere ? fault : "");
      if (alike && i % 1500 == 1499) {
        doc += second ? "</b:body></texta:text><text><a:textb:body>"
                      : "</a:textb:body></text><texta:text><b:body>";
        second = !second;
      }
    }
    if (alike)
      return doc + (second ? "</b:body></texta:text>" : "</a:textb:body></text>") + "</martif>\n";
    return doc + "</body></text></martif>\n";
  };
  const struct {
    const char* name;
    std::string doc;
  } cases[] = {
      {"clean", generated("")},
      {"names that run together alike", generated("", true)},
      {"names that run together alike, closed crosswise", generated("</b:body></text>", true)},
      {"a mismatched end tag", generated("</termX>")},
      {"an undefined entity", generated("&nbsp;")},
      {"a skipped element that holds entries",
       "<martif><text><body>" + entry(0) + "<x>" + generated("").substr(20) + "</x>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Martif one;
    const ReadOutcome oneOutcome = readGuarded(c.doc, one, settingsFor(c.doc.size(), 1));
    for (const unsigned processors : {2u, 4u}) {
      SCOPED_TRACE(std::to_string(processors) + " processors");
      const ReadSettings settings = settingsFor(c.doc.size(), processors);
      ASSERT_EQ(settings.threads, processors);
      Martif m;
      EXPECT_EQ(dump(readGuarded(c.doc, m, settings)), dump(oneOutcome));
      EXPECT_TRUE(sameTree(m, one));
    }
  }
}

// Real term bases, when TBX_CORPUS_DIR names a folder of them.
TEST(Pieces, RealTermBases) {
  const std::vector<std::filesystem::path> bases = corpusTermBases();
  if (bases.empty())
    GTEST_SKIP() << noCorpus;
  for (const std::filesystem::path& path : bases) {
    std::ifstream in(path, std::ios::binary);
    const std::string doc{std::istreambuf_iterator<char>(in), {}};
    SCOPED_TRACE(path.string());
    expectSame(doc);
  }
}

} // namespace
