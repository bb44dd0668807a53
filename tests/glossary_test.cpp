#include "glossary.hpp"
#include "scratch.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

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

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Rows must come out whole and in order however they fall across the output buffer,
// including one row far larger than the buffer itself.
TEST(GlossaryFile, WritesEveryRowAcrossBufferFlushes) {
  const std::filesystem::path dir = makeScratchDirectory("glossary_test");
  const std::filesystem::path path = dir / "out.txt";

  GlossaryFile file;
  ASSERT_EQ(createGlossary(utf8(path).c_str(), file).error, 0);
  std::string expected;
  for (int i = 0; i < 60000; ++i) {
    const TermEntry e = i == 30000 ? makeEntry(std::string(3 << 20, 'x'), "", "", "big")
                                   : makeEntry("term" + std::to_string(i), "Noun",
                                               std::string(i % 50, 'd'), "Begriff");
    appendRow(expected, e);
    ASSERT_EQ(writeRow(file, e).error, 0);
  }
  EXPECT_EQ(flushGlossary(file).error, 0);
  EXPECT_EQ(closeGlossary(file).error, 0);
  EXPECT_EQ(slurp(path), expected);
  std::filesystem::remove_all(dir);
}

// Only a term base with entries and not a single source or target term is warned of.
TEST(GlossaryFile, WarnsOfAGlossaryWithoutTerms) {
  const auto martifOf = [](std::vector<TermEntry> entries) {
    Martif m;
    m.MartifText.MartifBody.TermEntries = std::move(entries);
    return m;
  };
  const TermEntry noTerms = makeEntry("", "note", "definition", "");
  EXPECT_EQ(termlessWarning(martifOf({noTerms, TermEntry{}, noTerms}), "in.tbx"),
            "in.tbx: none of the 3 term entries has a term at langSet/ntig/termGrp/term; terms "
            "in <tig> are not read, so no row of out.txt has a source or target term");
  EXPECT_EQ(termlessWarning(martifOf({TermEntry{}}), "in.tbx"),
            "in.tbx: the one term entry has no term at langSet/ntig/termGrp/term; terms in <tig> "
            "are not read, so no row of out.txt has a source or target term");
  EXPECT_EQ(termlessWarning(martifOf({}), "in.tbx"), "");
  EXPECT_EQ(termlessWarning(martifOf({noTerms, makeEntry("", "", "", "target")}), "in.tbx"), "");
  EXPECT_EQ(termlessWarning(martifOf({makeEntry("source", "", "", ""), noTerms}), "in.tbx"), "");
  // A term in a third language set is not written, so it counts for nothing.
  TermEntry third = noTerms;
  third.LangSets.resize(3);
  third.LangSets[2].Ntg.TermGroup.Term = "third";
  EXPECT_NE(termlessWarning(martifOf({third}), "in.tbx"), "");
}

#ifndef _WIN32
// A full disk under Windows: ProgramRun.FullDiskIsReported.
TEST(GlossaryFile, ReportsAWriteThatFails) {
  GlossaryFile file;
  ASSERT_EQ(createGlossary("/dev/full", file).error, 0);
  const TermEntry e = makeEntry(std::string(1000, 't'), "", "", "");
  int error = 0;
  for (int i = 0; i < 2000 && error == 0; ++i)
    error = writeRow(file, e).error;
  EXPECT_EQ(error, ENOSPC);
  closeGlossary(file);
}
#endif

} // namespace
