// The fast reader finishes the common shape of a term base by itself, with exactly what
// expat's reading gives, and is not sure of everything expat refuses; its plain scans give
// what its vector scans give.

#include "corpus.hpp"
#include "reading/fast/byte_scan_plain.hpp"
#include "reading/fast/skim.hpp"
#include "reading/fast/vector_scan.hpp"
#include "reading/reading.hpp"
#include "same_reading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

// The tests hold one way of reading against another. The ByteScan tests run the plain and the
// vector scans over the same bytes, first against written numbers, then against each other on
// random bytes. The FastReader tests build documents, mostly with termBase, choose a reader
// through settings and hand both to readWith, which turns outcome, tree and facts into strings.
// Expat's strings are the yardstick: the fast reader alone must match them or say it is not sure,
// and a reading with default settings must match them either way.
TEST(ByteScan, PlainAndVectorFindTheSame) {
  // Beyond the four bytes named, find stops at control characters and at bytes with the high bit
  // set. Three letters followed by 0x7F and 0x01 give 4, so 0x7F is passed over. Tab and line feed
  // are no stops for text.
  const Stops text{'<', '&', ']', '\r'};
  // The true makes tab and line feed stops as well: 31 spaces, a tab, a line feed and 20 spaces
  // give 31 here, but 53, the whole length, for text. The quote stands twice to fill the fourth
  // place.
  const Stops value{'"', '<', '&', '"', true};
  const struct {
    std::string bytes;
    Stops stops;
    // Index of the first stop, or the length when there is none. Runs of 15, 16 and 17 bytes put
    // the stop just before, at and just after the edge of a 16-byte vector.
    size_t expected;
  } cases[] = {
      {"", text, 0},
      {"plain text with no stop in it at all, longer than two vectors", text, 61},
      {std::string(40, 'a') + "<b>", text, 40},
      {std::string(15, 'a') + "&", text, 15},
      {std::string(16, 'a') + "]", text, 16},
      {std::string(17, 'a') + "\r\n", text, 17},
      {std::string(31, ' ') + "\t\n" + std::string(20, ' '), text, 53},
      {std::string(31, ' ') + "\t\n" + std::string(20, ' '), value, 31},
      {std::string(33, 'x') + "\n", value, 33},
      {std::string(20, 'x') + "\"", value, 20},
      {std::string(18, 'a') + "\xC3\xA9", text, 18},
      {std::string(3, 'a') + "\x7F\x01", text, 4},
      {std::string(47, 'a') + '\0', text, 47},
      {std::string(16, 'a') + "\x1F", value, 16},
      {"\xFF", text, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Each scan is held to the written number, not to the other scan, so a mistake common to both
    // still fails.
    EXPECT_EQ(PlainScan::find(c.bytes.data(), c.bytes.size(), c.stops), c.expected);
    EXPECT_EQ(VectorScan::find(c.bytes.data(), c.bytes.size(), c.stops), c.expected);
  }
}

// LF, CR LF and a lone CR count as one line end each, so the mixed case gives 3. The pair is the
// delicate one: with the CR last in one vector and the LF first in the next, the count must still
// be 1, while a CR that ends the input counts by itself.
TEST(ByteScan, PlainAndVectorCountTheSameLineEnds) {
  const struct {
    std::string bytes;
    std::uint64_t expected;
  } cases[] = {
      {"", 0},
      {"a\nb\r\nc\rd", 3},
      {std::string(15, 'a') + "\r\n" + std::string(20, 'b'), 1}, // CR LF across two vectors
      {std::string(16, 'a') + "\r", 1},
      {std::string(40, '\n'), 40},
      {std::string(40, '\r'), 40},
      {std::string(5000, '\n') + std::string(5000, '\r'), 10000}, // past 255 steps
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainScan::lineEnds(c.bytes.data(), c.bytes.size()), c.expected);
    EXPECT_EQ(VectorScan::lineEnds(c.bytes.data(), c.bytes.size()), c.expected);
  }
  // Random bytes rich in what the scans look for, from every offset of a buffer.
  std::mt19937 random(7);
  // The NUL is added as a char because inside a literal it would end the string there and drop
  // what follows.
  const std::string alphabet = std::string("<&]\r\n\t\"'-?a ") + '\0' + "\x80\xC3\xFF";
  std::string bytes(2000, ' ');
  for (char& c : bytes)
    c = alphabet[random() % alphabet.size()];
  // A search for a single byte repeats it in all four places.
  const Stops stops[] = {{'<', '&', ']', '\r'}, {'\'', '<', '&', '\'', true}, {'-', '-', '-', '-'}};
  // As 3 and 16 share no factor, steps of 3 meet every alignment within a 16-byte vector, while
  // the length shrinks from 2000 bytes to 2.
  for (size_t from = 0; from < bytes.size(); from += 3) {
    const char* p = bytes.data() + from;
    const size_t n = bytes.size() - from;
    ASSERT_EQ(PlainScan::lineEnds(p, n), VectorScan::lineEnds(p, n)) << from;
    for (const Stops& s : stops)
      ASSERT_EQ(PlainScan::find(p, n, s), VectorScan::find(p, n, s)) << from;
  }
}

// One reading as text, so that two readings compare by string equality and a failed test prints
// both.
struct Reading {
  std::string outcome;
  std::string tree;
  std::string facts;
};

// Settings come by value: the facts pointer set here leads to a local and must not reach the
// caller's copy. A share pointer in them still leads to the caller's object, so its counts survive
// the call.
Reading readWith(const std::string& doc, ReadSettings settings) {
  Martif m;
  EntryFacts facts;
  settings.facts = &facts;
  const ReadOutcome outcome = readGuarded(doc, m, settings);
  return {dump(outcome), dump(m), dump(facts)};
}

ReadSettings with(Reader reader, bool plainScan = false) {
  ReadSettings settings;
  settings.probes.reader = reader;
  settings.probes.plainScan = plainScan;
  return settings;
}

// Builds a document of one entry with an English and a German langSet. inEntry lands before the
// first langSet and inTerm inside the English term, both unescaped, so a case can put broken
// markup in either place. The CR LF after the declaration and the later LFs mix line ends in each
// such document.
std::string termBase(const std::string& inEntry, const std::string& inTerm = "t") {
  return "<?xml version='1.0' encoding='UTF-8'?>\r\n<martif type='TBX' xml:lang='en'>"
         "<martifHeader>h</martifHeader><text><body>\n<termEntry id='e1'>" +
         inEntry + "<langSet xml:lang='en'><ntig><termGrp><term>" + inTerm +
         "</term></termGrp></ntig></langSet><langSet xml:lang='de'><ntig><termGrp><term>u"
         "</term></termGrp></ntig></langSet></termEntry>\n</body></text></martif>\n";
}

// What the fast reader knows: it finishes each by itself, with expat's reading.
TEST(FastReader, FinishesTheCommonShapeAsExpatReadsIt) {
  // Many cases are near misses, such as a ]] or ]> that does not close a CDATA section, or a ?
  // apart from its >. The id value mixes literal line ends and tabs, which become spaces in an
  // attribute, with &#9; and &#10;, which keep their characters.
  const std::string docs[] = {
      termBase(""),
      termBase("", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87 \xC2\x85"),
      termBase("", "a&lt;b&gt;c&amp;d&apos;e&quot;f&#65;&#x42;&#x10FFFF;&#9;&#13;&#xD;&#10;"),
      termBase("", "line\r\nends\rthree\nways\r"),
      termBase("", "<![CDATA[<not a tag> & ]] ]> \r\n]]>after"),
      termBase("", "be<!-- a - comment \r\n -->fore<?pi data ? > ?>after<?empty?>"),
      termBase("", "a]b]]c>d] ]>"),
      termBase("<?xml-stylesheet href='x'?><!---->"),
      termBase("<descripGrp/><tig><term>x</term></tig><x:y a:b=\"1\" c = '2'\t/>"),
      termBase("", "t<b>bold</b>t<i/>"),
      "<martif><text><body><termEntry id=\"a&#9;b\r\nc&#10;d&lt;\t&amp;e\"><langSet "
      "xml:lang='x\ny'><ntig><termGrp><term>t</term><termNote>n</termNote></termGrp></ntig>"
      "</langSet></termEntry></body></text></martif>",
      "<martif\n><text\t><body ><termEntry/></body ></text\r\n></martif  >",
  };
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    const Reading expat = readWith(doc, with(Reader::ExpatOnly));
    // Without this, two equal failures would pass as agreement.
    EXPECT_TRUE(expat.outcome.starts_with("ok"));
    for (const bool plain : {false, true}) {
      // FastOnly gives expat no chance to step in, so a stretch the fast reader is unsure of shows
      // up as a different outcome.
      const Reading own = readWith(doc, with(Reader::FastOnly, plain));
      EXPECT_EQ(own.outcome, expat.outcome);
      EXPECT_EQ(own.tree, expat.tree);
      EXPECT_EQ(own.facts, expat.facts);
    }
  }
}

// An empty-element tag with count attributes, and one more named last.
std::string manyAttributes(int count, const std::string& last) {
  // With count 40 and last a7, the tag holds a0 to a39 and then a7 again: a duplicate among 41
  // attributes, which expat refuses.
  std::string tag = "<x";
  for (int i = 0; i < count; ++i)
    tag.append(" a").append(std::to_string(i)).append("='v'");
  return tag.append(" ").append(last).append("='w'/>");
}

// Everything expat refuses, and what the fast reader does not know: it is not sure, and
// the program's reading is expat's, message, line and column.
TEST(FastReader, IsNotSureOfWhatExpatJudges) {
  const struct {
    std::string doc;
    // Whether expat's outcome starts with ok. The rows with true are well-formed documents whose
    // element or attribute names hold non-ASCII letters.
    bool expatReads;
  } cases[] = {
      {termBase("", "a]]>b"), false},
      {termBase("", "a&undefined;b"), false},
      {termBase("", "a&lt b"), false},
      {termBase("", "a & b"), false},
      {termBase("", "&#0;"), false},
      {termBase("", "&#xD800;"), false},
      {termBase("", "&#xFFFE;"), false},
      {termBase("", "&#x110000;"), false},
      {termBase("", "&#99999999999999;"), false},
      {termBase("", "&#X41;"), false},
      {termBase("", "&#;"), false},
      {termBase("", "\xC0\x80"), false},         // overlong
      {termBase("", "\xE0\x80\xAF"), false},     // overlong
      {termBase("", "\xED\xA0\x80"), false},     // surrogate
      {termBase("", "\xF4\x90\x80\x80"), false}, // past U+10FFFF
      {termBase("", "\xEF\xBF\xBE"), false},     // U+FFFE
      {termBase("", "\xEF\xBF\xBF"), false},     // U+FFFF
      {termBase("", "\xC3"), false},             // cut off
      {termBase("", "\x80"), false},
      {termBase("", std::string("a\0b", 3)), false},
      {termBase("", "a\x0B"), false},
      {termBase("", "<!-- a -- b -->"), false},
      {termBase("", "<!-- a --->"), false},
      {termBase("", "<?xml version='1.0'?>"), false},
      {termBase("", "<?XmL?>"), false},
      {termBase("", "<?pi\x01?>"), false},
      {termBase("", "<![CDATA[\x01]]>"), false},
      {termBase("", "<!DOCTYPE x>"), false},
      {termBase("", "<x a='1' a='2'/>"), false},
      {termBase("", "<x a='<'/>"), false},
      {termBase("", "<x a='1'b='2'/>"), false},
      {termBase("", "<x a=1/>"), false},
      {termBase("", "<x a/>"), false},
      {termBase("", "<1x/>"), false},
      {termBase("", "</term>"), false},
      {termBase("", "<x></y>"), false},
      {termBase("", "<x>"), false},
      {termBase("", "<x/ >"), false},
      {termBase("", "<x a='&#0;'/>"), false},
      {termBase("", "<x a='\xC3('/>"), false},
      {"<martif><text><body></body></text>", false}, // cut short
      {"<martif><text><body></body></text></martif", false},
      // What expat reads but the fast reader leaves to it.
      {termBase("", "<\xC3\xA9l\xC3\xA9ment/>"), true},
      {termBase("", "<a\xC3\xA9/>"), true},
      {termBase("<x a\xC3\xA9='1'/>"), true},
      {termBase("", manyAttributes(40, "a7")), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    const Reading expat = readWith(c.doc, with(Reader::ExpatOnly));
    EXPECT_EQ(expat.outcome.starts_with("ok"), c.expatReads) << expat.outcome;
    for (const bool plain : {false, true}) {
      const Reading own = readWith(c.doc, with(Reader::FastOnly, plain));
      // The fast reader must admit doubt, not report an error of its own, even where the document
      // is plainly broken.
      EXPECT_TRUE(own.outcome.find(" not sure") != std::string::npos) << own.outcome;
    }
    // Default settings let expat take over where the fast reader is unsure, so the failure told
    // must be expat's own.
    const Reading program = readWith(c.doc, {});
    EXPECT_EQ(program.outcome, expat.outcome);
    EXPECT_EQ(program.tree, expat.tree);
    EXPECT_EQ(program.facts, expat.facts);
  }
}

// The share of the bytes each reader read, in one pass and in pieces: all of a plain term base
// is ours; a stretch we are not sure of is expat's, and only that stretch.
// A long comment, processing instruction or start tag read over in parts of every size gives
// what it gives read whole: where it ends, what it may not hold, its line ends and last line's
// characters (from its '<', which a position after it is counted with), with vector scans and
// plain ones. Each case is the token as a parser took it in (its start), then the rest.
TEST(Skim, ReadsInPartsAsWhole) {
  struct Case {
    std::string start, rest;
    SkimEnd end;
    std::uint64_t lineEnds, lastLine;
  };
  const Case cases[] = {
      {"<!-- a", " b\r\nc\rd\ne -->x", SkimEnd::Done, 3, 5},
      {"<!--", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 -->", SkimEnd::Done, 0, 11},
      {"<!-- ", "a - b -- c -->", SkimEnd::NotSure, 0, 0},
      {"<!-- ", "a --->", SkimEnd::NotSure, 0, 0},
      {"<!-- ", "bad \x01 byte -->", SkimEnd::NotSure, 0, 0},
      {"<!-- ", "overlong \xc0\xaf -->", SkimEnd::NotSure, 0, 0},
      {"<!-- ", "not a character \xef\xbf\xbe -->", SkimEnd::NotSure, 0, 0},
      {"<!-- ", "cut short \xe2\x82", SkimEnd::More, 0, 0},
      {"<!-- ", "no end yet -", SkimEnd::More, 0, 0},
      {"<?note ", "a ? b > c\r\n?>", SkimEnd::Done, 1, 2},
      {"<?note\t", "x", SkimEnd::More, 0, 0},
      {"<termEntry", " id='a > \"b\"'\r\n\r b=\"'>'\" \xc3\xa9>x", SkimEnd::Done, 2, 11},
      {"<a b=\"", "c\" d='>'/>x", SkimEnd::Done, 0, 16},
      {"<a b=\"", "c < d\">", SkimEnd::NotSure, 0, 0},
      {"<a ", "<b>", SkimEnd::NotSure, 0, 0},
      {"<a b='", "\">\" no end yet", SkimEnd::More, 0, 0},
  };
  for (const Case& c : cases)
    for (const bool plain : {false, true})
      for (std::size_t size = 1; size <= c.rest.size(); ++size) {
        SCOPED_TRACE(c.start + c.rest + ", parts of " + std::to_string(size) +
                     (plain ? ", plain" : ""));
        Skim skim;
        ASSERT_TRUE(startSkim(skim, c.start, plain));
        SkimEnd end = SkimEnd::More;
        std::size_t readTo = 0;
        for (std::size_t from = 0; from < c.rest.size() && end == SkimEnd::More; from += size) {
          std::size_t at = 0;
          end = skimPart(skim, std::string_view(c.rest).substr(from, size), at);
          readTo = from + at;
        }
        EXPECT_EQ(end, c.end);
        if (c.end == SkimEnd::Done) {
          EXPECT_EQ(c.rest.substr(readTo), c.rest.ends_with("x") ? "x" : "");
          EXPECT_EQ(skim.lineEnds, c.lineEnds);
          EXPECT_EQ(skim.lastLineCharacters, c.lastLine);
        }
      }
  // What a skim does not take: other markup, a target it does not hold whole or a reserved one.
  for (const char* token :
       {"</a", "&a", "<![CDATA[x", "<?xml ", "<?XmL ", "<?target", "<?\xc3\xa9 "}) {
    Skim skim;
    EXPECT_FALSE(startSkim(skim, token, false)) << token;
  }
}

TEST(FastReader, TakesItsShareOfTheBytes) {
  std::string entries;
  for (int i = 0; i < 200; ++i)
    entries += "<termEntry id='e" + std::to_string(i) +
               "'><langSet xml:lang='en'><ntig><termGrp><term>t\xC3\xA9</term></termGrp></ntig>"
               "</langSet></termEntry>\n";
  const std::string head = "<martif><text><body>\n";
  const std::string tail = "</body></text></martif>";
  const std::string plain = head + entries + tail;
  const std::string odd = head + entries + "<termEntry><\xC3\xA9/></termEntry>\n" + entries + tail;
  for (const unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    ReadSettings settings;
    settings.threads = threads;
    settings.pieceSize = 1000;
    ReaderShare share;
    settings.probes.share = &share;
    ASSERT_TRUE(readWith(plain, settings).outcome.starts_with("ok"));
    EXPECT_EQ(share.expat.load(), 0u);
    EXPECT_GE(share.fast.load(), entries.size());

    ReaderShare oddShare;
    settings.probes.share = &oddShare;
    const Reading program = readWith(odd, settings);
    EXPECT_EQ(program.tree, readWith(odd, with(Reader::ExpatOnly)).tree);
    EXPECT_GT(oddShare.expat.load(), 0u);
    if (threads > 1) {
      EXPECT_GT(oddShare.fast.load(), 10 * oddShare.expat.load());
    }
  }
}

// Real term bases, when TBX_CORPUS_DIR names a folder of them: the program's reading is
// expat's, and the share of their bytes the fast reader takes is told.
TEST(FastReader, RealTermBases) {
  const std::vector<std::filesystem::path> bases = corpusTermBases();
  if (bases.empty())
    GTEST_SKIP() << noCorpus;
  std::uint64_t own = 0, all = 0;
  for (const std::filesystem::path& path : bases) {
    std::ifstream in(path, std::ios::binary);
    const std::string doc{std::istreambuf_iterator<char>(in), {}};
    SCOPED_TRACE(path.string());
    ReaderShare share;
    ReadSettings settings = settingsFor(doc.size(), 2);
    settings.probes.share = &share;
    const Reading program = readWith(doc, settings);
    const Reading expat = readWith(doc, with(Reader::ExpatOnly));
    EXPECT_EQ(program.outcome, expat.outcome);
    EXPECT_EQ(program.tree, expat.tree);
    EXPECT_EQ(program.facts, expat.facts);
    const std::uint64_t read = share.fast + share.expat;
    std::printf("%6.1f %% of %9llu bytes ours: %s\n",
                read ? 100.0 * static_cast<double>(share.fast) / static_cast<double>(read) : 0.0,
                static_cast<unsigned long long>(read), path.filename().string().c_str());
    own += share.fast;
    all += read;
  }
  ASSERT_GT(all, 0u);
  std::printf("the fast reader read %.1f %% of %llu bytes\n",
              100.0 * static_cast<double>(own) / static_cast<double>(all),
              static_cast<unsigned long long>(all));
}

} // namespace
