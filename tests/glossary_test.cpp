/*
 * Tests two things around glossary rows: that they reach the output file intact, and that the
 * warnings about rows that come out odd are right. The file tests build entries by hand, turn them
 * into rows with appendRow and pass these through createGlossary, writeRows, flushGlossary and
 * closeGlossary, in that order. The warning tests go the other way: they wrap small XML bodies in
 * a whole document, read it with readMartif while it collects EntryFacts, and compare the
 * sentences glossaryWarnings makes of those facts. Real term bases, where there are some, check
 * the same facts against counts taken from the finished rows.
 */
#include "console/glossary_file.hpp"
#include "corpus.hpp"
#include "reading/reading.hpp"
#include "scratch.hpp"
#include "termbase/glossary.hpp"
#include "words/warnings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;
using namespace tbx2glossary::platform;
using namespace tbx2glossary::console;

namespace {

// An entry with two language sets: the first takes term, note and definition, the second only the
// target term. The strings are taken by value and moved in, so that a term of several megabytes is
// not copied again here.
TermEntry makeEntry(std::string term, std::string note, std::string definition,
                    std::string target) {
  TermEntry e;
  e.LangSets.resize(2);
  e.LangSets[0].Ntg.TermGroup.Term = std::move(term);
  e.LangSets[0].Ntg.TermGroup.TermNote = std::move(note);
  e.LangSets[0].DGrp.Description = std::move(definition);
  e.LangSets[1].Ntg.TermGroup.Term = std::move(target);
  return e;
}

// Binary mode keeps line ends as they are on disk, so that a comparison with the expected bytes is
// exact. A path that does not open gives an empty string.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Rows must come out whole and in order however they fall across the output buffer,
// including one row far larger than the buffer itself, which goes out as it is.
TEST(GlossaryFile, WritesEveryRowAcrossBufferFlushes) {
  const std::filesystem::path dir = makeScratchDirectory("glossary_test");
  const std::filesystem::path path = dir / "out.txt";

  GlossaryFile file;
  ASSERT_FALSE(createGlossary(utf8(path).c_str(), file));
  std::string expected;
  for (int i = 0; i < 60000; ++i) {
    // Definitions of 0 to 49 characters vary the row lengths, so that the buffer's end falls at
    // different places in a row. Row 30000, with a term of 3 << 20 = 3145728 bytes, is the one
    // meant to exceed the buffer, and has ordinary rows before and after it.
    const TermEntry e = i == 30000
                            ? makeEntry(std::string(3 << 20, 'x'), "", "", "big")
                            : makeEntry("term" + std::to_string(i), "Noun",
                                        std::string(static_cast<size_t>(i % 50), 'd'), "Begriff");
    std::string row;
    appendRow(row, e);
    expected += row;
    // ASSERT rather than EXPECT: a failure ends the test at once instead of being reported for
    // each of the remaining rows.
    ASSERT_FALSE(writeRows(file, row));
  }
  // Rows may still wait in the buffer, so flush and close come before the file is read back.
  EXPECT_FALSE(flushGlossary(file));
  EXPECT_FALSE(closeGlossary(file));
  EXPECT_EQ(slurp(path), expected);
  std::filesystem::remove_all(dir);
}

// What a warning about terms in <tig> ends with: where to find how to have them read.
const std::string tigRewrite =
    "; \"Terms in <tig>\" in the README shows a one-line rewrite that has them read";

// The warnings after the rows of a term base whose body holds body, from line 5 on.
std::vector<std::string> warningsFor(const std::string& body) {
  const std::string doc = "<?xml version=\"1.0\"?>\n<martif>\n<text>\n<body>\n" + body +
                          "</body>\n</text>\n</martif>\n";
  Martif martif;
  EntryFacts facts;
  ReadSettings settings;
  settings.facts = &facts;
  EXPECT_TRUE(readMartif(doc, martif, settings).ok());
  return glossaryWarnings(facts, {"in.tbx", "out.txt"});
}

// A language set with term, note and definition where given; in <tig> when asked.
std::string langSet(const std::string& term, const std::string& note = "",
                    const std::string& definition = "", bool tig = false) {
  // With tig set, the note is left out. Otherwise an <ntig> is written as soon as term or note is
  // given, with the other element empty: langSet("", "note") has an empty <term>, while
  // langSet("") is a bare <langSet></langSet>.
  std::string set = "<langSet>";
  if (!definition.empty())
    set += "<descripGrp><descrip>" + definition + "</descrip></descripGrp>";
  if (tig)
    set += "<tig><term>" + term + "</term></tig>";
  else if (!term.empty() || !note.empty())
    set += "<ntig><termGrp><term>" + term + "</term><termNote>" + note +
           "</termNote></termGrp>"
           "</ntig>";
  return set + "</langSet>";
}

std::string entryOf(const std::string& sets) { return "<termEntry>" + sets + "</termEntry>\n"; }

const std::string plain = entryOf(langSet("source", "noun", "what it is") + langSet("target"));
const std::string inTig = langSet("t", "", "", true);

TEST(GlossaryWarnings, TellOfRowsThatWillNotLookLikeRows) {
  const std::string split =
      ": the term entry at line 6 has a line break or a tab inside a field of its row, so in "
      "out.txt that row spans several lines or has more than four fields";
  const std::string fewSets = "have fewer than two language sets, so their rows of out.txt "
                              "have no target term";
  const struct {
    const char* name;
    std::string body;
    std::vector<std::string> warnings;
  } cases[] = {
      {"no entries", "", {}},
      {"every row whole", plain + plain, {}},
      {"a tab in the source term",
       plain + entryOf(langSet("a\tb") + langSet("t")) + plain,
       {"in.tbx" + split}},
      {"a line end in the note",
       plain + entryOf(langSet("s", "a\nb") + langSet("t")),
       {"in.tbx" + split}},
      {"a CR reference in the definition",
       plain + entryOf(langSet("s", "", "a&#13;b") + langSet("t")),
       {"in.tbx" + split}},
      {"a line end in the target term",
       plain + entryOf(langSet("s") + langSet("a\nb")),
       {"in.tbx" + split}},
      // Old Mac line ends (a lone CR) and CR LF before the entry and before its end tag.
      {"a lone CR before the end tag",
       "\r<termEntry>" + langSet("a\tb") + langSet("t") + "\r</termEntry>\n",
       {"in.tbx" + split}},
      {"CR LF before the end tag",
       "\r\n<termEntry>" + langSet("a\tb") + langSet("t") + "\r\n</termEntry>\n",
       {"in.tbx" + split}},
      {"several, counted from the first",
       plain + entryOf(langSet("s", "", "a\nb") + langSet("t")) + plain +
           entryOf(langSet("a\tb") + langSet("t")),
       {"in.tbx: 2 of the 4 term entries, the first at line 6, have a line break or a tab inside "
        "a field of their rows, so in out.txt those rows span several lines or have more than "
        "four fields"}},
      // Fields that are not written break no row.
      {"line ends in unwritten fields",
       entryOf(langSet("s") + langSet("t", "a\nb", "a\tb") + langSet("a\nb")) +
           "<termEntry>\n<langSet>\n<ntig>\n<termGrp>\n<term>s</term>\n</termGrp>\n</ntig>\n"
           "</langSet>\n" +
           langSet("t") + "</termEntry>\n",
       {}},
      {"a target term in <tig>",
       plain + entryOf(langSet("s") + inTig),
       {"in.tbx: the term entry at line 6 holds its source or target term in <tig> rather than "
        "at langSet/ntig/termGrp/term; terms in <tig> are not read, so its row of out.txt lacks "
        "that term" +
        tigRewrite}},
      {"source terms in <tig>",
       plain + entryOf(inTig + langSet("t")) + entryOf(inTig + inTig) + plain,
       {"in.tbx: 2 of the 4 term entries, the first at line 6, hold their source or target terms "
        "in <tig> rather than at langSet/ntig/termGrp/term; terms in <tig> are not read, so "
        "their rows of out.txt lack those terms" +
        tigRewrite}},
      // Beside a term that is read, or in a language set that is not written, a <tig> takes
      // nothing from the row.
      {"<tig> that the row does not need",
       entryOf("<langSet><tig><term>x</term></tig><ntig><termGrp><term>s</term></termGrp></ntig>"
               "</langSet>" +
               langSet("t")) +
           entryOf(langSet("s") + langSet("t") + inTig),
       {}},
      {"no entry with a term, terms in <tig>",
       entryOf(inTig + inTig) + entryOf(inTig + inTig),
       {"in.tbx: none of the 2 term entries has a term at langSet/ntig/termGrp/term; terms in "
        "<tig> are not read, so no row of out.txt has a source or target term" +
        tigRewrite}},
      {"the one entry without a term",
       entryOf(langSet("", "note") + langSet("")),
       {"in.tbx: the one term entry has no term at langSet/ntig/termGrp/term; terms in <tig> are "
        "not read, so no row of out.txt has a source or target term" +
        tigRewrite}},
      {"one language set",
       plain + entryOf(langSet("s")),
       {"in.tbx: the term entry at line 6 has fewer than two language sets, so its row of "
        "out.txt has no target term"}},
      {"one or no language set",
       plain + plain + entryOf("") + entryOf(langSet("s")),
       {"in.tbx: 2 of the 4 term entries, the first at line 7, " + fewSets}},
      {"each kind, in order",
       entryOf(langSet("s")) + entryOf(inTig + langSet("t")) +
           entryOf(langSet("a\tb") + langSet("t")),
       {"in.tbx: the term entry at line 7" + split.substr(split.find(" has a line")),
        "in.tbx: the term entry at line 6 holds its source or target term in <tig> rather than "
        "at langSet/ntig/termGrp/term; terms in <tig> are not read, so its row of out.txt lacks "
        "that term" +
            tigRewrite,
        "in.tbx: the term entry at line 5 has fewer than two language sets, so its row of "
        "out.txt has no target term"}},
  };
  for (const auto& c : cases) {
    // Names the case in a failure's message, since all cases share the one EXPECT below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(warningsFor(c.body), c.warnings);
  }
}

// Real term bases, when TBX_CORPUS_DIR names a folder of them: the facts count the rows that
// do not come out as one line of four fields, and the entries without a target language set.
TEST(GlossaryWarnings, RealTermBases) {
  const std::vector<std::filesystem::path> bases = corpusTermBases();
  if (bases.empty())
    GTEST_SKIP() << noCorpus;
  for (const std::filesystem::path& path : bases) {
    SCOPED_TRACE(path.string());
    const std::string doc = slurp(path);
    Martif martif;
    EntryFacts facts;
    ReadSettings settings;
    settings.facts = &facts;
    // The outcome is not looked at: the facts are compared with the entries that were kept,
    // however the reading ended.
    readMartif(doc, martif, settings);
    std::uint64_t split = 0, fewSets = 0;
    for (const TermEntry& entry : martif.MartifText.MartifBody.TermEntries) {
      std::string row;
      appendRow(row, entry);
      // A whole row has exactly three tabs, and its first CR or LF is its last byte. A row without
      // a line end counts as split too, as npos is not its last index; an empty row already fails
      // on the tabs.
      split += std::count(row.begin(), row.end(), '\t') != 3 ||
               row.find_first_of("\r\n") != row.size() - 1;
      // Counted apart from split, as an entry can be in both counts.
      fewSets += entry.LangSets.size() < 2;
    }
    EXPECT_EQ(facts.entries, martif.MartifText.MartifBody.TermEntries.size());
    // The reader's facts come from the input as it is read, the expected counts from the finished
    // rows and tree, so the two check each other.
    EXPECT_EQ(facts.splitRow.count, split);
    EXPECT_EQ(facts.fewLangSets.count, fewSets);
  }
}

#ifndef _WIN32
// A full disk under Windows: ProgramRun.FullDiskIsReported.
TEST(GlossaryFile, ReportsAWriteThatFails) {
  // On Linux this device opens like a file, but every write to it fails with ENOSPC.
  GlossaryFile file;
  ASSERT_FALSE(createGlossary("/dev/full", file));
  std::string row;
  appendRow(row, makeEntry(std::string(1000, 't'), "", "", ""));
  SystemError error;
  // The first rows may only fill the buffer, so success there proves nothing. Up to 2000 rows of
  // over 1000 bytes, some 2 MB, push it to write; the loop stops at the first error, so that no
  // later call replaces it.
  for (int i = 0; i < 2000 && !error; ++i)
    error = writeRows(file, row);
  EXPECT_EQ(error.code, ENOSPC);
  closeGlossary(file);
}
#endif

} // namespace
