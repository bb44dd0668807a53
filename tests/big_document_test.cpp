// Generated term bases of many megabytes, read as the program reads them, and small ones read in
// pieces of a few bytes, are held to one pass (differential.hpp). By default a short run of
// fixed seeds; BIG_DOCUMENTS_SECONDS=N runs each test for its share of N seconds on seed after
// seed from BIG_DOCUMENTS_SEED on (tests/differential.sh), and BIG_DOCUMENTS_FILE names a
// document, one an earlier run kept, to read every way again.

#include "big_documents.hpp"
#include "differential.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace tbx2glossary;

namespace big_documents {

// For gtest's messages: the family by name.
void PrintTo(Family family, std::ostream* out) { *out << nameOf(family); }

} // namespace big_documents

namespace {

using big_documents::Dice;
using big_documents::DocumentPlan;
using big_documents::Family;
using differential::Way;

constexpr std::size_t mb = std::size_t{1} << 20;

// How long the run is: a fixed number of documents, or seconds to share among the tests.
struct RunLength {
  double seconds = 0; // 0 for the short run
  std::uint64_t firstSeed = 1;
};

RunLength runLength() {
  RunLength run;
  if (const char* s = std::getenv("BIG_DOCUMENTS_SECONDS"); s && *s)
    run.seconds = std::strtod(s, nullptr);
  if (const char* s = std::getenv("BIG_DOCUMENTS_SEED"); s && *s)
    run.firstSeed = std::strtoull(s, nullptr, 10);
  return run;
}

// A test stops after this many documents that read otherwise: more would tell the same.
constexpr std::size_t mostFailed = 3;

// Makes documents from seed after seed, as many as the run's length allows (count in the short
// run), and reads each every way (check: false when a reading differs); prints what was done
// in a long run.
template <typename Check> void forEachSeed(const char* test, std::size_t count, Check check) {
  const RunLength run = runLength();
  // Each test of the binary takes its share of the seconds.
  const double share = run.seconds / static_cast<double>(2 * std::size(big_documents::families));
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::uint64_t seed = run.firstSeed;
  std::size_t failed = 0;
  for (std::size_t done = 0;; ++done, ++seed) {
    if (failed == mostFailed ||
        (run.seconds > 0 ? done > 0 && elapsed() >= share : done == count)) {
      if (run.seconds > 0 || failed > 0)
        std::printf("[ documents ] %llu documents (%s), seeds %llu to %llu, %llu read otherwise, "
                    "%.1f minutes\n",
                    static_cast<unsigned long long>(done), test,
                    static_cast<unsigned long long>(run.firstSeed),
                    static_cast<unsigned long long>(seed - 1),
                    static_cast<unsigned long long>(failed), elapsed() / 60);
      return;
    }
    if (!check(seed, run.seconds > 0))
      ++failed;
  }
}

// Makes the document, reads it every way, and fails with what differed, keeping the document
// in the temporary folder; false then.
bool check(const DocumentPlan& plan, const std::vector<Way>& ways) {
  const auto doc = std::make_shared<const std::string>(big_documents::makeDocument(plan));
  const std::string what = big_documents::describe(plan);
  const std::vector<std::string> lines = differential::disagreements(doc, ways, what);
  if (lines.empty())
    return true;
  const std::filesystem::path kept = differential::keep(
      *doc, "big-document-" + std::string(nameOf(plan.family)) + "-" + std::to_string(plan.seed) +
                "-" + std::to_string(plan.size) + ".tbx");
  std::string message = what + ", kept as " + kept.string();
  for (const std::string& line : lines)
    message += "\n  " + line;
  ADD_FAILURE() << message;
  return false;
}

class BigDocuments : public testing::TestWithParam<Family> {};

// Documents of 5 to 10 MB (to 50 MB in a long run), read as the program reads them.
TEST_P(BigDocuments, ProgramSizes) {
  const Family family = GetParam();
  forEachSeed((std::string(nameOf(family)) + ", the program's sizes").c_str(), 1,
              [&](std::uint64_t seed, bool longRun) {
                Dice dice(seed * 1009 + static_cast<unsigned>(family));
                const std::size_t size = dice.between(5 * mb, (longRun ? 50 : 10) * mb);
                return check({family, seed, size, settingsFor(size, 2).pieceSize},
                             differential::programWays(size, dice));
              });
}

// Documents of a few KB to 200 KB, read in pieces of a few bytes or KB: about every entry tag
// begins a piece, and every shape spans several.
TEST_P(BigDocuments, SmallSizes) {
  const Family family = GetParam();
  forEachSeed((std::string(nameOf(family)) + ", small sizes").c_str(), 40,
              [&](std::uint64_t seed, bool) {
                Dice dice(seed * 1013 + static_cast<unsigned>(family));
                const std::size_t size = dice.spread(2 * differential::kb, 200 * differential::kb);
                return check({family, seed, size, 0}, differential::smallWays(dice));
              });
}

// Rows chosen by language, terms in <tig> read: a document of 5 MB or more read as the program
// reads it and in pieces of a few bytes or KB, which must give one pass's rows and facts too.
TEST(BigDocuments, RowChoices) {
  RowChoice choice;
  choice.termsInTig = true;
  choice.sourceLanguage = "de-DE";
  choice.targetLanguage = "en-US";
  RowChoice tigOnly;
  tigOnly.termsInTig = true;
  RowChoice targetOnly;
  targetOnly.targetLanguage = "fr-FR";
  RowChoice firstWithDefinitions;
  firstWithDefinitions.term = TermChoice::First;
  firstWithDefinitions.definitionElsewhere = true;
  firstWithDefinitions.termsInTig = true;
  RowChoice preferredOfSpeech;
  preferredOfSpeech.term = TermChoice::Preferred;
  preferredOfSpeech.noteType = "partOfSpeech";
  preferredOfSpeech.sourceLanguage = "en-US";
  forEachSeed("row choices", 1, [&](std::uint64_t seed, bool longRun) {
    Dice dice(seed * 1019);
    // At least 4 MiB: the program reads smaller documents in one pass.
    const std::size_t size = dice.between(5 * mb, (longRun ? 20 : 6) * mb);
    const DocumentPlan plan{seed % 2 == 1 ? Family::Realistic : Family::Mixed, seed, size,
                            settingsFor(size, 2).pieceSize};
    const auto doc = std::make_shared<const std::string>(big_documents::makeDocument(plan));
    std::vector<Way> ways = differential::programWays(size, dice);
    for (Way& way : differential::smallWays(dice, 64))
      ways.push_back(std::move(way));
    bool same = true;
    for (const RowChoice* c :
         {&choice, &tigOnly, &targetOnly, &firstWithDefinitions, &preferredOfSpeech}) {
      // The choice holds: each column in its language, no term in <tig> left unread.
      const auto chosen = [c](const differential::Reading& r) -> std::string {
        for (const auto& [column, language] : {std::pair{&r.facts.source, &c->sourceLanguage},
                                               std::pair{&r.facts.target, &c->targetLanguage}})
          if (!language->empty() &&
              (column->languages.met.size() != 1 || column->languages.met[0].language != *language))
            return "a column holds another language than the one chosen";
        if (c->termsInTig && r.facts.termInTig.count != 0)
          return "terms in <tig> were left unread";
        if (c->definitionElsewhere && r.facts.definitionElsewhere.count != 0)
          return "definitions from elsewhere were left out";
        if (!c->noteType.empty() && r.facts.mixedNotes.count != 0)
          return "the notes mix types though one is chosen";
        // The document holds what the choices take.
        if (r.facts.severalTerms.count == 0)
          return "no language set of several terms";
        if (r.facts.entries < 100)
          return "only " + std::to_string(r.facts.entries) + " entries";
        return {};
      };
      const std::vector<std::string> lines =
          differential::disagreements(doc, ways, big_documents::describe(plan), chosen, *c);
      for (const std::string& line : lines)
        ADD_FAILURE() << big_documents::describe(plan) << ", choice of " << c->sourceLanguage
                      << " to " << c->targetLanguage << (c->termsInTig ? ", <tig> read" : "")
                      << ", term " << static_cast<int>(c->term)
                      << (c->definitionElsewhere ? ", definitions from elsewhere" : "")
                      << (c->noteType.empty() ? "" : ", notes of type " + c->noteType) << ": "
                      << line;
      same = same && lines.empty();
    }
    return same;
  });
}

// A fault in a token of megabytes (longer than any piece: the reading on meets it, having fed
// expat many parts of it), in documents of 2 and 8 MB, read as the program reads them on 1 to
// 4 processors and in small pieces: the message is one pass's, naming what one pass names (the
// end tag, the entity), however long ago the token began.
TEST(BigDocuments, FaultsInHugeTokensAreWordedAsInOnePass) {
  struct Fault {
    const char* what;
    std::string (*token)(std::size_t size);
  };
  const Fault faults[] = {
      {"a mismatched end tag of a long name",
       [](std::size_t n) { return "</" + std::string(n, 'q') + ">"; }},
      {"an undefined entity at the end of a long attribute value",
       [](std::size_t n) { return "<hi a=\"" + std::string(n, 'v') + "&nbsp;\"/>"; }},
      {"an undefined entity of a long name",
       [](std::size_t n) { return "&" + std::string(n, 'n') + ";"; }},
      {"a '<' at the end of a long attribute value",
       [](std::size_t n) { return "<hi a=\"" + std::string(n, 'v') + "<\"/>"; }},
      {"an attribute given twice after a long value",
       [](std::size_t n) { return "<hi a=\"" + std::string(n, 'v') + "\" b='' a=''/>"; }},
      {"a byte that is not UTF-8 at the end of a long comment",
       [](std::size_t n) { return "<!--" + std::string(n, 'c') + "\xff-->"; }},
  };
  const auto entry = [](std::size_t i) {
    return "<termEntry id=\"e" + std::to_string(i) +
           "\"><langSet xml:lang=\"en\"><ntig><termGrp><term>term " + std::to_string(i) +
           "</term></termGrp></ntig></langSet><langSet xml:lang=\"de\"><ntig><termGrp><term>Term " +
           std::to_string(i) + "</term></termGrp></ntig></langSet></termEntry>\n";
  };
  Dice dice(33);
  for (const std::size_t documentSize : {2 * mb, 8 * mb})
    for (const std::size_t tokenSize : {1 * mb, 3 * mb, 5 * mb})
      for (const Fault& fault : faults) {
        const std::size_t size = std::max(documentSize, tokenSize + mb);
        std::string doc =
            "<?xml version=\"1.0\"?>\n<martif type=\"TBX\"><martifHeader/><text><body>\n";
        std::size_t i = 0;
        while (doc.size() < (size - tokenSize) / 2)
          doc += entry(i++);
        // The token stands inside the second term of an entry: the mismatched end tag where
        // </term> should be.
        doc += "<termEntry><langSet xml:lang=\"en\"><ntig><termGrp><term>x" +
               fault.token(tokenSize) + "</term></termGrp></ntig></langSet></termEntry>\n";
        while (doc.size() < size)
          doc += entry(i++);
        doc += "</body></text></martif>\n";
        const std::string what = std::string(fault.what) + " of " +
                                 std::to_string(tokenSize >> 20) + " MB in a document of " +
                                 std::to_string(doc.size() >> 20) + " MB";
        std::vector<Way> ways = differential::programWays(doc.size(), dice);
        const auto shared = std::make_shared<const std::string>(std::move(doc));
        const std::vector<std::string> lines = differential::disagreements(
            shared, ways, what, [](const differential::Reading& r) -> std::string {
              return r.outcome.ok() ? "no fault found" : "";
            });
        for (const std::string& line : lines)
          ADD_FAILURE() << what << ": " << line;
      }
}

INSTANTIATE_TEST_SUITE_P(Families, BigDocuments, testing::ValuesIn(big_documents::families),
                         [](const testing::TestParamInfo<Family>& family) {
                           return std::string(nameOf(family.param));
                         });

// A document named by BIG_DOCUMENTS_FILE, such as one a failed run kept, read every way again.
TEST(BigDocuments, GivenFile) {
  const char* path = std::getenv("BIG_DOCUMENTS_FILE");
  if (!path || !*path)
    GTEST_SKIP() << "BIG_DOCUMENTS_FILE names no document";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "cannot open " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const auto doc = std::make_shared<const std::string>(std::move(bytes).str());
  Dice dice(runLength().firstSeed);
  std::vector<Way> ways = differential::programWays(doc->size(), dice);
  for (Way& way : differential::smallWays(dice, doc->size() >> 20 == 0 ? 1 : 64))
    ways.push_back(std::move(way));
  for (const std::string& line : differential::disagreements(doc, ways, path))
    ADD_FAILURE() << line;
}

} // namespace
