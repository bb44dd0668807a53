// The limits on a token's size, each with its own size parameter (the chunk, a split point's tag
// held, expat's slice and buffer), read as the program reads with its own sizes.

#include "reading/reading.hpp"
#include "tree_dump.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

// What happens past the limits on a token's size (expat's slice and buffer, a slice's int
// length past 2 GiB, a piece's hold on a tag past a split point, the chunk) happens with tiny
// limits too: tokens of every kind, of sizes on either side of each limit, read with limits
// of a few bytes, give what the limits the program reads with give, a fault after them at
// the same line and column.
TEST(TokenSizes, PastEveryLimitAsWithinIt) {
  const auto token = [](std::size_t n, char c) { return std::string(n, c); };
  const std::size_t sizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 200};
  std::vector<std::string> docs;
  for (const std::size_t n : sizes) {
    const std::string entry = "<termEntry id='e'><langSet><ntig><termGrp><term>t</term>"
                              "</termGrp></ntig></langSet></termEntry>\n";
    const std::string shapes[] = {
        "<termEntry id='" + token(n, 'i') + "'><langSet><ntig><termGrp><term>" + token(n, 't') +
            "</term></termGrp></ntig></langSet></termEntry>\n",
        "<!--" + token(n, 'c') + "-->" + entry,
        '<' + token(n, 'x') + '>' + entry + "</" + token(n, 'x') + ">",
        "<termEntry><langSet><ntig><termGrp><term><![CDATA[" + token(n, 'd') +
            "]]></term></termGrp></ntig></langSet></termEntry>\n",
        "<?pi " + token(n, 'p') + "?>" + entry,
        "<termEntry " + token(n, 'a') + "='v'><langSet><ntig><termGrp><term>" + token(n, '\n') +
            "</term></termGrp></ntig></langSet></termEntry>\n",
    };
    for (const std::string& shape : shapes) {
      std::string doc = "<martif><text><body>\n";
      for (int i = 0; i < 4; ++i)
        doc += shape + entry;
      docs.push_back(doc + "</body></text></martif>\n");
      docs.push_back(doc + shape + "&bad;" + entry + "</body></text></martif>\n");
    }
  }
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc.substr(0, 120));
    Martif want;
    const ReadOutcome wanted = readMartif(doc, want);
    for (const Reader reader : {Reader::FastThenExpat, Reader::ExpatOnly})
      for (const unsigned threads : {1u, 2u}) {
        ReadSettings tiny;
        tiny.probes.reader = reader;
        tiny.threads = threads;
        tiny.pieceSize = 16;
        tiny.chunks.chunk = 3;
        tiny.chunks.carry = 8;
        tiny.chunks.expatSlice = 4;
        tiny.chunks.expatMost = 16;
        tiny.probes.scribble = true;
        SCOPED_TRACE("reader " + std::to_string(static_cast<int>(reader)) + ", threads " +
                     std::to_string(threads));
        Martif got;
        const ReadOutcome outcome = readMartif(doc, got, tiny);
        ASSERT_EQ(dump(outcome) + dump(got), dump(wanted) + dump(want));
      }
  }
}

} // namespace
