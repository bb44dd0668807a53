// The prolog read as the input is pulled: the same outcome as over the whole input, however the
// pulls cut it, in little memory whatever its length, and a file of binary data refused at its
// first bytes.

#include "reading/input/input.hpp"
#include "reading/prolog/prolog.hpp"
#include "words/fault_words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

using namespace std::string_literals;

constexpr std::size_t pullSizes[] = {1, 2, 3, 7, 64, 4096};

// A source over text that gives at most most bytes a pull, and fails with error once it has
// given failAfter bytes.
struct TextSource {
  std::string_view text;
  std::size_t most = 1;
  std::size_t at = 0;
  std::size_t failAfter = static_cast<std::size_t>(-1);
  int error = 0;
};

Pulled pullText(void* context, char* buffer, std::size_t capacity) {
  TextSource& source = *static_cast<TextSource*>(context);
  if (source.at >= source.failAfter)
    return {0, source.error};
  const std::size_t n = std::min({capacity, source.most, source.text.size() - source.at});
  std::memcpy(buffer, source.text.data() + source.at, n);
  source.at += n;
  return {n, 0};
}

std::string repeated(std::string_view part, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i)
    text += part;
  return text;
}

struct PrologCase {
  std::string text;
  std::uint64_t line; // of the root's "<", or of the failure
  std::uint64_t column;
  std::string message; // how the failure's message begins; empty when the root is found
};

// Every outcome of the prolog, found where the whole input has it: for every cut into pulls,
// the same root, position and names declared, or the same failure, line, column, message and
// cause; the bytes from the root on are kept, and no more is pulled than the root's pull.
TEST(Prolog, TheRootIsFoundAsInTheWholeInput) {
  const std::string binary = "binary data, not text (byte ";
  const std::string noRoot = "no root element: expected a term base with root <martif>";
  const PrologCase cases[] = {
      {"<martif/>", 1, 1, ""},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c -->\n<?pi x?>"
       "<!DOCTYPE martif [<!ENTITY e \"x\"><!-- ] > --><!ENTITY\tf.1 '>'>]>\n<martif>",
       4, 1, ""},
      {"<?xml version=\"1.0\" encoding=\"latin1\"?><martif>", 1, 31, "unsupported encoding"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"", 1, 37,
       "malformed XML declaration: the file ends before its closing ?>"},
      {"<?xml version='1.0", 1, 15,
       "malformed XML declaration: the quote of the value of version is never closed"},
      {"<?xml?><martif>", 1, 6, "malformed XML declaration: version is required"},
      {"<?xml-stylesheet href='x.xsl'?><martif>", 1, 32, ""},
      {" <?xml version='1.0'?><martif>", 1, 2, "an XML declaration may stand only at the start"},
      {"<?xml" + std::string(5000, ' ') + "version='1.0'?><martif>", 1, 5021, ""},
      // What a message shows of a long value is its start; a long name of UTF-8 is still one.
      {"<?xml version='1.0' encoding='" + std::string(100, 'a') + "'?>", 1, 31,
       "unsupported encoding \"" + std::string(40, 'a') + "...\": only UTF-8 is read"},
      {"<?xml version='1.0' encoding='u" + std::string(100, '-') + "tf8'?>", 1, 31,
       "unsupported encoding name \"u" + std::string(39, '-') + "...\" (another name of UTF-8)"},
      {"<\0m\0a\0r\0t\0i\0f\0>\0"s, 1, 1, "the file is UTF-16"},
      {"\0\n\0<\0m"s, 1, 1, "the file is UTF-16"},
      {"\xFF\xFE\0\0<\0\0\0"s, 1, 1, "the file is UTF-32"},
      {"   text <!-- never closed <martif>", 1, 35, noRoot},
      // Text and no markup: a glossary saved under a term base's name, told at its first
      // character.
      {"account\tNoun\tA record\tKonto\n", 1, 1, "not XML: the file is text without any markup"},
      {"\xEF\xBB\xBF \r\n  term\n", 2, 3, "not XML: "},
      {"", 1, 1, "the file is empty"},
      {"<?xml version='1.0'?><!DOCTYPE x [ <!ENTITY a 'b'> ]>", 1, 54, noRoot},
      // Long comments, processing instructions and a long internal subset, full of what would
      // end them early if read wrong.
      {"<!--" + repeated("- -> <martif> -\r\n", 2000) + "-->\n<martif>", 2002, 1, ""},
      {"<?pi " + repeated("?<martif> >", 2000) + "?>\r<martif>", 2, 1, ""},
      {"<!DOCTYPE martif [" + repeated("<!ENTITY e '>]>'> <!-- ]> --> <?p ]>?>\n", 2000) +
           "]>\n<martif>",
       2002, 1, ""},
      // Binary data where text belongs, counted with CR LF and lone CR line ends, a byte-order
      // mark and characters of several bytes before it.
      {"<!-- a -->\r\n\r<!-- b -->\r\r\n x \0"s, 5, 4, binary + "0x00)"},
      {"\xEF\xBB\xBF x\x01", 1, 3, binary + "0x01)"},
      {"\xC3\xA9\xC3\xA9\x02", 1, 3, binary + "0x02)"},
      {repeated("<!-- comment -->\n", 3000) + "\x1B", 3001, 1, binary + "0x1B)"},
      {"PK\x03\x04\x14\0\0\0"s, 1, 3, binary + "0x03)"},
      {"\0<!-- -->"s, 1, 1, binary + "0x00)"},
      {std::string(100, '\0'), 1, 1, binary + "0x00)"},
      {"<\0"s, 1, 2, binary + "0x00)"},
      // Inside markup before the root, a zero byte is passed over with the rest.
      {"<!-- \0 --><?p \0?><!DOCTYPE x [<!-- \0 -->] '\0'>\t<martif>"s, 1, 48, ""},
  };
  for (const PrologCase& c : cases) {
    std::vector<std::string> wantDeclared;
    std::size_t root = 0;
    const ReadOutcome want = findRoot(c.text, root, &wantDeclared);
    {
      SCOPED_TRACE(c.text.substr(0, 60));
      const std::string message = outcomeWords(want);
      EXPECT_EQ(want.ok(), c.message.empty()) << message;
      EXPECT_EQ(message.substr(0, c.message.size()), c.message);
      if (want.ok()) {
        const Position at = positionAt(c.text, root);
        EXPECT_EQ(at.line, c.line);
        EXPECT_EQ(at.column, c.column);
      } else {
        EXPECT_EQ(want.line, c.line);
        EXPECT_EQ(want.column, c.column);
      }
    }
    for (const std::size_t size : pullSizes) {
      SCOPED_TRACE(std::to_string(size) + " " + c.text.substr(0, 60));
      TextSource source{c.text, size};
      Input input;
      input.source = {pullText, &source};
      std::string doc = "left over";
      Position start;
      std::vector<std::string> declared;
      const ReadOutcome got = findRootInInput(input, doc, start, &declared, size);
      EXPECT_EQ(got.ok(), want.ok());
      EXPECT_EQ(got.line, want.line);
      EXPECT_EQ(got.column, want.column);
      EXPECT_EQ(outcomeWords(got), outcomeWords(want));
      EXPECT_TRUE(got.fault == want.fault);
      EXPECT_EQ(declared, wantDeclared);
      if (want.ok()) {
        EXPECT_EQ(start.line, c.line);
        EXPECT_EQ(start.column, c.column);
        EXPECT_EQ(doc, c.text.substr(root, doc.size()));
        EXPECT_EQ(input.read, root + doc.size());
        EXPECT_GE(doc.size(), 2u);
        EXPECT_LE(doc.size(), size + 1);
      } else {
        EXPECT_TRUE(doc.empty());
      }
    }
  }
}

// A source that never ends, of zero bytes, as a link to /dev/zero gives.
Pulled pullZeros(void* context, char* buffer, std::size_t capacity) {
  ++*static_cast<int*>(context);
  std::memset(buffer, 0, capacity);
  return {capacity, 0};
}

// A source of zero bytes is refused at the first pull, a source that fails ends the prolog
// where it failed.
TEST(Prolog, BinaryDataIsRefusedAtOnceAndAFailingSourceEndsTheInput) {
  int pulls = 0;
  Input zeros;
  zeros.source = {pullZeros, &pulls};
  std::string doc;
  Position start;
  const ReadOutcome refused = findRootInInput(zeros, doc, start, nullptr, 1 << 16);
  EXPECT_EQ(outcomeWords(refused).rfind("binary data, not text (byte 0x00): the file is not a term "
                                        "base",
                                        0),
            0u)
      << outcomeWords(refused);
  EXPECT_EQ(refused.line, 1u);
  EXPECT_EQ(refused.column, 1u);
  EXPECT_EQ(pulls, 1);

  const std::string text = "<!-- a comment\n cut short by a failing read -->\n<martif>";
  TextSource failing{text, 4, 0, 20, 5};
  Input input;
  input.source = {pullText, &failing};
  const ReadOutcome cut = findRootInInput(input, doc, start, nullptr, 4);
  EXPECT_EQ(outcomeWords(cut), "no root element: expected a term base with root <martif>");
  EXPECT_EQ(cut.line, 2u);
  EXPECT_EQ(cut.column, 6u);
  EXPECT_EQ(input.error, 5);
  EXPECT_EQ(input.read, 20u);
}

// The comment, made as it is pulled: "<!--", then lines of text with dashes and "<martif>" in
// them, then "-->" and the root.
struct LongComment {
  std::uint64_t size = 0; // of the comment's text
  std::uint64_t at = 0;
  std::string tail = "-->\r\n<martif>";
};

Pulled pullLongComment(void* context, char* buffer, std::size_t capacity) {
  LongComment& c = *static_cast<LongComment*>(context);
  constexpr std::string_view line = "- -> <martif> -- >\r\n"; // 20 bytes
  std::size_t n = 0;
  for (; n < capacity; ++n, ++c.at) {
    if (c.at < 4)
      buffer[n] = "<!--"[c.at];
    else if (c.at < 4 + c.size)
      buffer[n] = line[(c.at - 4) % line.size()];
    else if (c.at < 4 + c.size + c.tail.size())
      buffer[n] = c.tail[c.at - 4 - c.size];
    else
      break;
  }
  return {n, 0};
}

// A comment of 64 MB before the root is read through: what is kept of it is no more than the
// pull that holds the root.
TEST(Prolog, ALongCommentIsReadThroughWithoutKeepingIt) {
  LongComment comment;
  comment.size = (std::uint64_t{64} << 20) / 20 * 20; // whole lines of 20 bytes
  Input input;
  input.source = {pullLongComment, &comment};
  constexpr std::size_t chunk = std::size_t{1} << 16;
  std::string doc;
  Position start;
  const ReadOutcome outcome = findRootInInput(input, doc, start, nullptr, chunk);
  ASSERT_TRUE(outcome.ok()) << outcomeWords(outcome);
  EXPECT_EQ(start.line, comment.size / 20 + 2);
  EXPECT_EQ(start.column, 1u);
  EXPECT_EQ(doc, "<martif>");
  EXPECT_LE(doc.capacity(), chunk);
}

} // namespace
