// The languages of the language sets: the warnings where the rows are not one plain language
// pair, the language sets a reading chooses by xml:lang, and terms in <tig> read as the
// rewrite into <ntig><termGrp> would have them read.

#include "corpus.hpp"
#include "reading/reading.hpp"
#include "same_reading.hpp"
#include "termbase/glossary.hpp"
#include "words/warnings.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

using Reading = RowsReading;

// Reads doc with choice every way (readEveryWay), which reads it whole.
Reading readWith(const std::string& doc, const RowChoice& choice = {}) {
  Reading r = readEveryWay(doc, choice);
  EXPECT_TRUE(r.outcome.ok()) << dump(r.outcome);
  return r;
}

std::string baseOf(const std::string& entries) { return termBaseOf(entries); }

// A language set of xml:lang lang ("-": none) holding term.
std::string set(const std::string& lang, const std::string& term = "t") {
  const std::string tag = lang == "-" ? "<langSet>" : "<langSet xml:lang=\"" + lang + "\">";
  return tag + "<ntig><termGrp><term>" + term + "</term></termGrp></ntig></langSet>";
}

// An entry on a line of its own, holding a term in each of langs.
std::string entryIn(const std::vector<std::string>& langs) {
  std::string entry = "<termEntry>";
  for (const std::string& lang : langs)
    entry += set(lang);
  return entry + "</termEntry>\n";
}

std::string times(std::size_t n, const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += text;
  return out;
}

const std::vector<std::string> fifteen = {"en", "da", "de", "fr", "it", "es", "pt", "nl",
                                          "sv", "fi", "pl", "cs", "hu", "el", "ja"};

TEST(LanguageWarnings, TellWhereTheRowsAreNotOneLanguagePair) {
  std::string manyInColumn;
  // Names built with +=: "l" + a temporary string sets off a false -Wrestrict of g++ 12.
  for (int i = 0; i < 70; ++i) {
    std::string language = i < 10 ? "l0" : "l";
    language += std::to_string(i);
    manyInColumn += entryIn({language, "da"});
  }
  RowChoice toGerman;
  toGerman.targetLanguage = "de";
  RowChoice englishTwice;
  englishTwice.sourceLanguage = englishTwice.targetLanguage = "en";
  const struct {
    const char* name;
    std::string entries;
    std::vector<std::string> warnings;
    RowChoice choice;
  } cases[] = {
      {"one language pair", times(3, entryIn({"en", "da"})), {}, {}},
      {"no xml:lang, 15 language sets",
       times(2, entryIn(std::vector<std::string>(15, "-"))),
       {},
       {}},
      {"an empty xml:lang is no language",
       entryIn({"en", "da"}) + entryIn({"en", ""}) + entryIn({"", ""}) + entryIn({"-", "-"}),
       {},
       {}},
      {"the same language twice",
       times(2, entryIn({"en", "en"})),
       {"in.tbx: 2 of the 2 term entries, the first at line 5, have their source and target "
        "terms in language sets of the same language, so the target terms of their rows of "
        "out.txt are synonyms in that language, not translations"},
       {}},
      {"a source column of three languages",
       entryIn({"en", "da"}) + entryIn({"de", "da"}) + entryIn({"en", "da"}) +
           entryIn({"fr", "da"}) + entryIn({"de", "da"}),
       {"in.tbx: 3 of the 5 term entries, the first at line 6, have their source terms in a "
        "language other than en, that of the first source term: the source terms of out.txt "
        "(from each term entry's first language set) are in 3 languages, en in 2 term entries, "
        "de in 2 and fr in 1"},
       {}},
      {"a target column of eight languages, the most first",
       entryIn({"en", "da"}) + times(3, entryIn({"en", "sv"})) + entryIn({"en", "da"}) +
           entryIn({"en", "nb"}) + entryIn({"en", "fi"}) + entryIn({"en", "is"}) +
           entryIn({"en", "et"}) + entryIn({"en", "lv"}) + entryIn({"en", "lt"}),
       {"in.tbx: 9 of the 11 term entries, the first at line 6, have their target terms in a "
        "language other than da, that of the first target term: the target terms of out.txt "
        "(from each term entry's second language set) are in 8 languages, sv in 3 term entries, "
        "da in 2, nb in 1, fi in 1, is in 1 and 3 more"},
       {}},
      {"the same language twice in a mixed column",
       entryIn({"en", "da"}) + entryIn({"en", "en"}),
       {"in.tbx: the term entry at line 6 has its source and target terms in language sets of "
        "the same language, so the target term of its row of out.txt is a synonym in that "
        "language, not a translation",
        "in.tbx: the term entry at line 6 has its target term in a language other than da, that "
        "of the first target term: the target terms of out.txt (from each term entry's second "
        "language set) are in 2 languages, da in 1 term entry and en in 1"},
       {}},
      {"more languages in a column than are counted",
       manyInColumn,
       {"in.tbx: the source terms of out.txt (from each term entry's first language set) are in "
        "more than 64 languages, among them l00, l01, l02, l03, l04 and more than 59 more; the "
        "first term entry with a source term in a language other than l00 is at line 6"},
       {}},
      {"15 language sets an entry",
       times(2, entryIn(fifteen)),
       {"in.tbx: 2 of the 2 term entries, the first at line 5, have more than two language "
        "sets, but a row holds two: the term base holds 15 languages (en, da, de, fr, it and 10 "
        "more), and the rows of out.txt hold en (each term entry's first language set) and da "
        "(the second)"},
       {}},
      {"one language set an entry",
       times(2, entryIn({"en"})),
       {"in.tbx: 2 of the 2 term entries, the first at line 5, have fewer than two language "
        "sets, so their rows of out.txt have no target term"},
       {}},
      {"a target language chosen",
       entryIn({"en", "da", "de"}) + entryIn({"en", "da"}),
       {"in.tbx: the term entry at line 6 has no language set of the source or the target "
        "language chosen, so its row of out.txt lacks that language's term",
        "in.tbx: the term entry at line 5 has more than two language sets, but a row holds two: "
        "the term base holds 3 languages (en, da and de), and the rows of out.txt hold en (each "
        "term entry's first language set) and de (as chosen)"},
       toGerman},
      {"one language chosen for both columns",
       entryIn({"da", "en"}),
       {"in.tbx: the term entry at line 5 has its source and target terms in language sets of "
        "the same language, so the target term of its row of out.txt is a synonym in that "
        "language, not a translation"},
       englishTwice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = readWith(baseOf(c.entries), c.choice);
    EXPECT_EQ(glossaryWarnings(r.facts, {"in.tbx", "out.txt"}, c.choice), c.warnings);
  }
}

// The languages a front end may offer: every language set's, in order of first appearance,
// at most mostLanguages of them, the same in whatever pieces the document is read.
TEST(LanguageWarnings, LanguagesOfTheBase) {
  const Reading r =
      readWith(baseOf(entryIn({"en", "da"}) + entryIn(fifteen) + entryIn({"-", "xx", ""})));
  std::vector<std::string> met;
  for (const LanguageCount& l : r.facts.languages.met)
    met.push_back(l.language);
  std::vector<std::string> want = fifteen;
  want.push_back("xx");
  EXPECT_EQ(met, want);
  EXPECT_EQ(r.facts.languages.met[0].count, 2u);
  EXPECT_FALSE(r.facts.languages.more);

  // Past mostLanguages, and languages listed before met again after that: the pieces' lists
  // join into one pass's.
  std::string many;
  for (int i = 0; i < 80; ++i) {
    std::string source = "s", target = "t";
    source += std::to_string(i % 3);
    target += std::to_string(i);
    many += entryIn({source, target, "en"});
  }
  many += entryIn({"s1", "en", "t5"}) + entryIn({"x", "y"});
  const Reading past = readWith(baseOf(many));
  EXPECT_TRUE(past.facts.languages.more);
  EXPECT_EQ(past.facts.languages.met.size(), mostLanguages);
  EXPECT_EQ(past.facts.languages.met[2].language, "en");
  EXPECT_TRUE(past.facts.target.languages.more);
  EXPECT_FALSE(past.facts.source.languages.more);
}

// A term base with a <tig> in each of the places it may stand.
std::string tigShapes() {
  return baseOf(
      // Source and target in <tig>, with notes and children that are not read.
      "<termEntry><langSet xml:lang=\"en\"><descripGrp><descrip>d</descrip></descripGrp>"
      "<tig><term>a</term><termNote>n</termNote><descrip>x</descrip></tig></langSet>"
      "<langSet xml:lang=\"da\"><tig id=\"t1\"><term>b</term></tig></langSet></termEntry>\n"
      // <tig> beside <ntig>, either before the other, and two of them: the last term counts.
      "<termEntry><langSet xml:lang=\"en\"><tig>\n<term>c</term><termNote>m</termNote></tig>"
      "<ntig><termGrp><term>d</term></termGrp></ntig></langSet>"
      "<langSet xml:lang=\"da\"><ntig><termGrp><term>e</term></termGrp></ntig>"
      "<tig\r\n><term>f</term></tig><tig><term>g</term></tig></langSet></termEntry>\n"
      // In a third language set, outside language sets, inside another <tig>, empty.
      "<termEntry><tig><term>h</term></tig><langSet xml:lang=\"en\"><tig><tig><term>i</term>"
      "</tig></tig></langSet><langSet xml:lang=\"de\"><tig></tig></langSet>"
      "<langSet xml:lang=\"da\"><tig><term>j</term></tig></langSet></termEntry>\n"
      // A term that spans lines, and a term left in <tig> alone.
      "<termEntry><langSet xml:lang=\"da\"><tig><term>k\nl</term></tig></langSet>"
      "</termEntry>\n");
}

// The document as the rewrite has it: "<tig" before white space or '>' becomes "<ntig><termGrp",
// "</tig>" becomes "</termGrp></ntig>".
std::string rewriteTig(const std::string& doc) {
  std::string out;
  for (std::size_t i = 0; i < doc.size();) {
    if (doc.compare(i, 4, "<tig") == 0 && i + 4 < doc.size() &&
        (doc[i + 4] == '>' || doc[i + 4] == ' ' || doc[i + 4] == '\t' || doc[i + 4] == '\n' ||
         doc[i + 4] == '\r')) {
      out += "<ntig><termGrp";
      i += 4;
    } else if (doc.compare(i, 6, "</tig>") == 0) {
      out += "</termGrp></ntig>";
      i += 6;
    } else {
      out += doc[i++];
    }
  }
  return out;
}

// With termsInTig, a document reads as its rewrite reads without: the same rows, the same
// facts (the rewrite keeps the lines), under any choice of languages.
void expectReadAsRewritten(const std::string& doc, RowChoice choice) {
  choice.termsInTig = true;
  const Reading withOption = readWith(doc, choice);
  choice.termsInTig = false;
  const Reading rewritten = readWith(rewriteTig(doc), choice);
  EXPECT_EQ(withOption.rows, rewritten.rows);
  EXPECT_EQ(dump(withOption.facts), dump(rewritten.facts));
  EXPECT_EQ(withOption.facts.termInTig.count, 0u);
}

TEST(RowChoice, TermsInTigReadAsTheRewriteHasThem) {
  const std::string doc = tigShapes();
  RowChoice choice;
  choice.termsInTig = true;
  EXPECT_EQ(readWith(doc, choice).rows, "a\tn\td\tb\n"
                                        "d\tm\t\tg\n"
                                        "\t\t\t\n"
                                        "k\nl\t\t\t\n");
  expectReadAsRewritten(doc, {});
  RowChoice languages;
  languages.sourceLanguage = "da";
  languages.targetLanguage = "en";
  expectReadAsRewritten(doc, languages);
  // Without the option, the terms in <tig> are not read, and told of.
  const Reading plain = readWith(doc);
  EXPECT_EQ(plain.rows, "\t\td\t\n"
                        "d\t\t\te\n"
                        "\t\t\t\n"
                        "\t\t\t\n");
  EXPECT_EQ(plain.facts.termInTig.count, 3u);
}

TEST(RowChoice, TermsInTigOfRealTermBases) {
  const std::vector<std::filesystem::path> bases = corpusTermBases(std::uintmax_t{8} << 20);
  if (bases.empty())
    GTEST_SKIP() << noCorpus;
  std::size_t withTig = 0;
  for (const std::filesystem::path& path : bases) {
    std::ifstream in(path, std::ios::binary);
    const std::string doc{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (doc.find("<tig") == std::string::npos)
      continue;
    SCOPED_TRACE(path.filename().string());
    ++withTig;
    RowChoice choice;
    choice.termsInTig = true;
    Martif m;
    Martif rewrittenM;
    EntryFacts facts;
    EntryFacts rewrittenFacts;
    ReadSettings settings;
    settings.choice = choice;
    settings.facts = &facts;
    const ReadOutcome outcome = readMartif(doc, m, settings);
    ReadSettings plain;
    plain.facts = &rewrittenFacts;
    const std::string rewritten = rewriteTig(doc);
    EXPECT_EQ(dump(readMartif(rewritten, rewrittenM, plain)), dump(outcome));
    std::string rows;
    std::string rewrittenRows;
    for (const TermEntry& entry : m.MartifText.MartifBody.TermEntries)
      appendRow(rows, entry);
    for (const TermEntry& entry : rewrittenM.MartifText.MartifBody.TermEntries)
      appendRow(rewrittenRows, entry);
    EXPECT_EQ(rows, rewrittenRows);
    EXPECT_EQ(dump(facts), dump(rewrittenFacts));
    expectSameInPieces(doc, dump(m), outcome, choice);
  }
  EXPECT_GT(withTig, 0u) << "no term base of the corpus has a <tig>";
}

TEST(RowChoice, TakesTheFirstLanguageSetOfTheLanguageChosen) {
  const std::string doc = baseOf(
      "<termEntry>" + set("en", "a") +
      "<langSet xml:lang=\"da\"><descripGrp><descrip>def</descrip></descripGrp><ntig><termGrp>"
      "<term>b</term><termNote>n</termNote></termGrp></ntig></langSet>" +
      set("de", "c") + set("da", "d") + set("EN", "e") + "</termEntry>\n" + entryIn({"fr"}) +
      "<termEntry></termEntry>\n");
  const struct {
    const char* source;
    const char* target;
    const char* rows;
  } cases[] = {
      {"", "", "a\t\t\tb\nt\t\t\t\n\t\t\t\n"},
      {"da", "de", "b\tn\tdef\tc\n\t\t\t\n\t\t\t\n"},
      {"de", "", "c\t\t\tb\n\t\t\t\n\t\t\t\n"},
      {"", "da", "a\t\t\tb\nt\t\t\t\n\t\t\t\n"},
      // Compared as written: "EN" is not "en".
      {"EN", "en", "e\t\t\ta\n\t\t\t\n\t\t\t\n"},
      {"da", "da", "b\tn\tdef\tb\n\t\t\t\n\t\t\t\n"},
      {"sv", "fr", "\t\t\t\n\t\t\tt\n\t\t\t\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " to " + c.target);
    RowChoice choice;
    choice.sourceLanguage = c.source;
    choice.targetLanguage = c.target;
    EXPECT_EQ(readWith(doc, choice).rows, c.rows);
  }
}

} // namespace
