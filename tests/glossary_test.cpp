#include "glossary.hpp"
#include "scratch.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
