// One conversion (convertTermBase) over a front end in memory: the rows it hands over either way,
// the status, whether the rows are kept, and the messages of each way a conversion ends.

#include "tbx2glossary.hpp"
#include "termbase/glossary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

using namespace tbx2glossary;

namespace {

// Opened in binary mode so that line ends reach the comparisons byte for byte. A file that cannot
// be opened gives an empty string rather than an error, so a test must check for that itself.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both files are read once, before the tests run, and shared unchanged by them; EXAMPLES_DIR must
// be a string literal for the joining to compile.
const std::string example = fileText(EXAMPLES_DIR "/MicrosoftTermCollection.tbx");
const std::string exampleRows = fileText(EXAMPLES_DIR "/expected-out.txt");

// A front end that pulls data in pulls of a few bytes, and gathers the rows it is handed.
struct InMemory {
  // A view, not a copy: the string behind it has to outlive the conversion, which is why the tests
  // keep a shortened document in a local of its own.
  std::string_view data;
  std::size_t at = 0;
  // The pull at this byte fails with pullError.
  std::size_t failAt = std::string_view::npos;
  std::string rows;
  // Counts the calls of describe, so a test can tell that a failure was put into words once, or
  // not at all.
  int described = 0;
  bool outOfMemoryAtEnd = false;
};

// Must differ from 0, which pullData returns beside the byte count when a pull succeeds. It shows
// up in the expected message as "error 5".
constexpr int pullError = 5;

// Hands out the next bytes and moves on; once the data is used up it returns no bytes and no
// error, which marks the end.
Pulled pullData(void* context, char* buffer, std::size_t capacity) {
  InMemory& in = *static_cast<InMemory*>(context);
  if (in.at >= in.failAt)
    return {0, pullError};
  // The last bound makes a pull stop exactly at failAt, so the bytes before it are delivered and
  // the next call fails. With 3000 bytes and failAt 1500, given room enough, the pulls are 997,
  // 503, then the error. With failAt left at npos that bound is too large to matter.
  const std::size_t n =
      std::min({capacity, in.data.size() - in.at, std::size_t{997}, in.failAt - in.at});
  std::memcpy(buffer, in.data.data() + in.at, n);
  in.at += n;
  return {n, 0};
}

// Copies the bytes out, then empties the store with both its counts, so that rows already taken
// are not appended again if the same store comes back.
void takeRows(void* context, RowStore& rows) {
  InMemory& in = *static_cast<InMemory*>(context);
  eachRowBlock(rows, [&in](std::string_view bytes) {
    in.rows += bytes;
    return true;
  });
  rows.blocks.clear();
  rows.rows = 0;
  rows.bytes = 0;
}

// Formats the entries into the same string that takeRows fills, so both ways of handing over can
// be held against one expected text.
void takeEntries(void* context, std::vector<TermEntry>& entries) {
  InMemory& in = *static_cast<InMemory*>(context);
  for (const TermEntry& entry : entries)
    appendRow(in.rows, entry);
}

// Throws on request, standing in for memory that runs out at the end of the rows rather than
// during a pull.
void endRows(void* context) {
  if (static_cast<InMemory*>(context)->outOfMemoryAtEnd)
    throw std::bad_alloc();
}

FileFailure describe(void* context, int error) {
  ++static_cast<InMemory*>(context)->described;
  FileFailure failure;
  failure.reason = "error " + std::to_string(error);
  return failure;
}

// Sets one of the two row callbacks and leaves the other at its default, which is how a test picks
// the way rows are handed over. The front end holds a pointer to in, so the results are read from
// there afterwards.
RunReport convert(InMemory& in, const Conversion& conversion, bool entries = false) {
  FrontEnd frontEnd;
  frontEnd.context = &in;
  frontEnd.pull = pullData;
  if (entries)
    frontEnd.takeEntries = takeEntries;
  else
    frontEnd.takeRows = takeRows;
  frontEnd.endRows = endRows;
  frontEnd.describeFailure = describe;
  return convertTermBase(conversion, frontEnd);
}

// The term entries of a document: a row each.
std::uint64_t entriesIn(std::string_view doc) {
  std::uint64_t n = 0;
  // The search text has no closing bracket, so start tags with attributes count too; end tags do
  // not match because of their slash.
  for (std::size_t at = doc.find("<termEntry"); at != doc.npos; at = doc.find("<termEntry", at + 1))
    ++n;
  return n;
}

TEST(Conversion, HandsOverTheRowsEitherWayOnAnyNumberOfThreads) {
  // Without this check a missing example file would leave nothing to convert or compare.
  ASSERT_FALSE(example.empty());
  for (const bool entries : {false, true})
    for (const unsigned processors : {1u, 4u}) {
      InMemory in;
      in.data = example;
      Conversion conversion;
      conversion.processors = processors;
      const RunReport report = convert(in, conversion, entries);
      EXPECT_EQ(report.status, RunStatus::Converted);
      EXPECT_TRUE(report.keepsRows);
      EXPECT_EQ(in.rows, exampleRows) << entries << " " << processors;
      EXPECT_EQ(report.rows, entriesIn(example));
      EXPECT_EQ(in.described, 0);
      EXPECT_FALSE(report.facts.languages.empty());
    }
}

TEST(Conversion, EndsAsThePartReadTells) {
  // Cut short inside the document: the rows before the fault are kept, the failure told first.
  const std::string cut = example.substr(0, example.size() / 2);
  InMemory partial;
  partial.data = cut;
  const RunReport read = convert(partial, {});
  EXPECT_EQ(read.status, RunStatus::Partial);
  EXPECT_TRUE(read.keepsRows);
  ASSERT_FALSE(read.messages.empty());
  EXPECT_EQ(read.messages[0].kind, MessageKind::Failure);
  EXPECT_GT(read.rows, 0u);
  EXPECT_LT(read.rows, entriesIn(example));
  // The rows must be an exact beginning of the full output, so a row cut off or altered near the
  // break fails here even when the count looks right.
  EXPECT_EQ(partial.rows, exampleRows.substr(0, partial.rows.size()));

  // Nothing of a document before its root: no rows kept.
  InMemory other;
  other.data = "<?xml version=\"1.0\"?>\n<tbx/>\n";
  const RunReport before = convert(other, {});
  EXPECT_EQ(before.status, RunStatus::Failed);
  EXPECT_FALSE(before.keepsRows);
  ASSERT_EQ(before.messages.size(), 1u);
}

TEST(Conversion, APullThatFailsIsToldInTheFrontEndsWords) {
  for (const bool inPage : {false, true}) {
    InMemory in;
    in.data = example;
    // Same halfway point as the shortened document above, but here the pull reports an error
    // instead of an end, and the outcome is Failed without rows rather than Partial with them.
    in.failAt = example.size() / 2;
    Conversion conversion;
    conversion.inPage = inPage;
    const RunReport report = convert(in, conversion);
    EXPECT_EQ(report.status, RunStatus::Failed);
    EXPECT_FALSE(report.keepsRows);
    EXPECT_EQ(in.described, 1);
    FileFailure failure;
    failure.reason = "error 5";
    ASSERT_EQ(report.messages.size(), 1u);
    // In the page the expected text is built from the reason alone, otherwise from the whole
    // FileFailure; describe is called once in both cases.
    EXPECT_EQ(report.messages[0].text,
              inPage ? unreadableFailure(conversion.names.input, failure.reason)
                     : inputReadFailure(conversion.names, failure));
  }
}

TEST(Conversion, MemoryThatRunsOutPastTheReadingIsTold) {
  InMemory in;
  in.data = example;
  in.outOfMemoryAtEnd = true;
  const Conversion conversion;
  const RunReport report = convert(in, conversion);
  EXPECT_EQ(report.status, RunStatus::Failed);
  // The whole input could be read and rows may already have been handed over, yet the report must
  // still tell the front end not to keep them.
  EXPECT_FALSE(report.keepsRows);
  ASSERT_EQ(report.messages.size(), 1u);
  EXPECT_EQ(report.messages[0].text, outOfMemoryWhileConverting(conversion.names));
}

TEST(Conversion, ThePagesMessagesNameTheGlossaryAsThePageSavesIt) {
  const std::string cut = example.substr(0, example.size() / 2);
  InMemory in;
  in.data = cut;
  Conversion conversion;
  conversion.names.input = "terms.tbx";
  conversion.inPage = true;
  conversion.choice.termsInTig = true;
  const RunReport report = convert(in, conversion);
  ASSERT_EQ(report.status, RunStatus::Partial);
  GlossaryContent content;
  // Mirrors the choice made for the conversion, since the saved name is worked out from the
  // content as well as the input name.
  content.termsInTig = true;
  const std::string saved = glossaryFileName("terms.tbx", true, content);
  EXPECT_NE(report.messages[0].text.find(saved), std::string::npos)
      << saved << " in " << report.messages[0].text;
  EXPECT_EQ(report.messages[0].text.find("out.txt"), std::string::npos);
}

// A term base of the entries given, inside martif/text/body.
std::string termBase(std::string_view entries) {
  return "<martif><text><body>" + std::string(entries) + "</body></text></martif>";
}

TEST(Conversion, EachWarningTellsWhatItIsAbout) {
  const std::string target =
      "<langSet xml:lang=\"de\"><ntig><termGrp><term>b</term></termGrp></ntig></langSet>";
  // Puts the given source into the English langSet and adds the fixed German one, so a case varies
  // in one place.
  const auto entry = [&](std::string_view source) {
    return "<termEntry><langSet xml:lang=\"en\">" + std::string(source) + "</langSet>" + target +
           "</termEntry>";
  };
  const std::string term = "<ntig><termGrp><term>a</term></termGrp></ntig>";
  const std::string termless =
      termBase("<termEntry><langSet xml:lang=\"en\"/><langSet xml:lang=\"de\"/></termEntry>");
  // A document here must raise exactly one message, so it should hold one oddity. The two notes of
  // types x and y give NoteType, two langSets both marked "en" give Languages, and the tab inside
  // a term still warns, but under no topic.
  const struct {
    std::string doc;
    bool termsInTig;
    WarningTopic topic;
  } cases[] = {
      {termBase(entry(term) + entry("<tig><term>a</term></tig>")), false, WarningTopic::TermsInTig},
      // Every entry termless: with terms in <tig> read, a choice no longer answers it.
      {termless, false, WarningTopic::TermsInTig},
      {termless, true, WarningTopic::None},
      {termBase(entry(term + term)), false, WarningTopic::Term},
      {termBase("<termEntry><descrip type=\"definition\">d</descrip><langSet xml:lang=\"en\">" +
                term + "</langSet>" + target + "</termEntry>"),
       false, WarningTopic::DefinitionElsewhere},
      {termBase(entry("<ntig><termGrp><term>a</term><termNote type=\"x\">1</termNote>"
                      "<termNote type=\"y\">2</termNote></termGrp></ntig>")),
       false, WarningTopic::NoteType},
      {termBase("<termEntry><langSet xml:lang=\"en\">" + term +
                "</langSet><langSet "
                "xml:lang=\"en\">" +
                term + "</langSet></termEntry>"),
       false, WarningTopic::Languages},
      {termBase(entry("<ntig><termGrp><term>a\tb</term></termGrp></ntig>")), false,
       WarningTopic::None},
  };
  for (const auto& c : cases) {
    InMemory in;
    in.data = c.doc;
    Conversion conversion;
    conversion.choice.termsInTig = c.termsInTig;
    const RunReport report = convert(in, conversion);
    // A warning leaves the status at Converted; the document is printed because the loop gives no
    // other sign of which case failed.
    ASSERT_EQ(report.status, RunStatus::Converted) << c.doc;
    ASSERT_EQ(report.messages.size(), 1u) << c.doc;
    EXPECT_EQ(report.messages[0].topic, c.topic) << report.messages[0].text;
  }
}

TEST(Conversion, AStoppedConversionIsAFailureThatKeepsNoRows) {
  const RunReport report = stoppedConversion("terms.tbx", "worker gone");
  EXPECT_EQ(report.status, RunStatus::Failed);
  EXPECT_FALSE(report.keepsRows);
  ASSERT_EQ(report.messages.size(), 1u);
  EXPECT_EQ(report.messages[0].text, stoppedFailure("terms.tbx", "worker gone"));
}

} // namespace

// The page places its choices by the names of the topics: each topic has one of its own.
TEST(Conversion, EachWarningTopicHasANameOfItsOwn) {
  std::vector<std::string_view> names;
  for (const WarningTopic topic : warningTopics)
    names.push_back(warningTopicName(topic));
  // Sorting brings equal names side by side, where adjacent_find can see them. A single empty name
  // would pass that check, so empty ones are counted separately.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(std::count(names.begin(), names.end(), std::string_view{}), 0);
}
