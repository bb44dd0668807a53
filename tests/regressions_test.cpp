// Term bases that readings in pieces once got wrong, in the folder REGRESSIONS_DIR names: each
// big-N.tbx.xz comes with big-N.expected-out.txt.xz, the rows of out.txt that one pass gives.
// Every reading, as the program reads on 1, 2 and 4 processors and in small sizes, must give
// those rows and the outcome and facts of one pass. The folder is not part of the project;
// without it, or without the xz command that unpacks it, the test skips.

#include "differential.hpp"
#include "scratch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace tbx2glossary;

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
const char* const nowhere = "NUL";
#else
const char* const nowhere = "/dev/null";
#endif

bool haveXz() {
  return std::system(("xz --version > " + std::string(nowhere) + " 2>&1").c_str()) == 0;
}

// The bytes of the file xz packed in packed, unpacked in scratch; nothing when xz fails.
std::optional<std::string> unpack(const fs::path& packed, const fs::path& scratch) {
  const fs::path to = scratch / packed.stem();
  const std::string command = "xz -dc \"" + packed.string() + "\" > \"" + to.string() + "\"";
  if (std::system(command.c_str()) != 0)
    return std::nullopt;
  std::ifstream in(to, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  in.close();
  fs::remove(to);
  return std::move(bytes).str();
}

// Where rows first differ from expected, in a few words; empty when they do not.
std::string rowsDiffer(const std::string& rows, const std::string& expected) {
  if (rows == expected)
    return "";
  const auto [at, _] = std::mismatch(rows.begin(), rows.end(), expected.begin(), expected.end());
  const auto line = std::count(rows.begin(), at, '\n') + 1;
  return "rows of " + std::to_string(rows.size()) + " bytes, " +
         std::to_string(std::count(rows.begin(), rows.end(), '\n')) + " lines, expected " +
         std::to_string(expected.size()) + " bytes, " +
         std::to_string(std::count(expected.begin(), expected.end(), '\n')) +
         " lines; they differ from line " + std::to_string(line);
}

TEST(Regressions, ReadAsInOnePass) {
  const char* dir = std::getenv("REGRESSIONS_DIR");
  if (!dir || !*dir)
    GTEST_SKIP() << "REGRESSIONS_DIR names no folder of term bases";
  if (!fs::is_directory(dir))
    GTEST_SKIP() << "REGRESSIONS_DIR names " << dir << ", which is not a folder";
  std::vector<fs::path> bases;
  for (const auto& file : fs::directory_iterator(dir))
    if (file.path().string().ends_with(".tbx.xz"))
      bases.push_back(file.path());
  std::sort(bases.begin(), bases.end());
  if (bases.empty())
    GTEST_SKIP() << dir << " holds no .tbx.xz term base";
  if (!haveXz())
    GTEST_SKIP() << "the xz command, which unpacks the term bases, is not installed";

  const fs::path scratch = makeScratchDirectory("regressions");
  for (const fs::path& packed : bases) {
    const std::string name = packed.filename().string();
    const std::string base = name.substr(0, name.size() - std::string(".tbx.xz").size());
    std::optional<std::string> doc = unpack(packed, scratch);
    const std::optional<std::string> expected =
        unpack(packed.parent_path() / (base + ".expected-out.txt.xz"), scratch);
    if (!doc || !expected) {
      ADD_FAILURE() << name << ": it or " << base << ".expected-out.txt.xz does not unpack";
      continue;
    }
    const auto shared = std::make_shared<const std::string>(std::move(*doc));
    // Small sizes drawn from the name, the same with every standard library.
    std::uint64_t seed = 0;
    for (const char c : base)
      seed = seed * 131 + static_cast<unsigned char>(c);
    big_documents::Dice dice(seed);
    std::vector<differential::Way> ways = differential::programWays(shared->size(), dice);
    for (differential::Way& way : differential::smallWays(dice, 64))
      ways.push_back(std::move(way));
    const std::vector<std::string> lines =
        differential::disagreements(shared, ways, base, [&](const differential::Reading& reading) {
          return rowsDiffer(differential::rowsOf(reading.martif), *expected);
        });
    std::string message = base;
    for (const std::string& line : lines)
      message += "\n  " + line;
    if (!lines.empty())
      ADD_FAILURE() << message;
  }
  fs::remove_all(scratch);
}

} // namespace
