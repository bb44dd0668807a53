/*
 * Grows a term base in memory by repeating a few fixed entries between an opening and a closing
 * frame of markup until a wanted byte count is reached. sampleTermBase owns the string and decides
 * when to stop, and appendEntry adds the markup of one entry at its end.
 */
#include "web/sample_term_base.hpp"

#include <initializer_list>
#include <string_view>

namespace tbx2glossary::web {

namespace {

struct SampleEntry {
  std::string_view definition;
  std::string_view term;
  std::string_view partOfSpeech;
  std::string_view language;
  std::string_view target;
};

// These texts go into the markup unescaped, so none may hold an ampersand or a less-than sign. The
// document declares UTF-8, so the bytes of these literals have to be UTF-8 too.
constexpr SampleEntry sampleEntries[] = {
    {"preview package setting upload channel archive workbook node token account", "pointer",
     "Noun", "de-DE", "Zeiger"},
    {"field holding the name of a user's mailbox", "mailbox name", "Noun", "ja-JP",
     "メールボックス名"},
    {"copying a file from a server to this device", "download", "Verb", "ru-RU", "загрузить"},
};

void appendEntry(std::string& to, const SampleEntry& e) {
  const auto add = [&to](std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts)
      to += part;
  };
  add({"      <termEntry>\r\n        <langSet xml:lang=\"en-US\">\r\n          <descripGrp>\r\n",
       "            <descrip type=\"definition\">",
       e.definition,
       "</descrip>\r\n",
       "          </descripGrp>\r\n          <ntig>\r\n            <termGrp>\r\n",
       "              <term>",
       e.term,
       "</term>\r\n",
       "              <termNote type=\"partOfSpeech\">",
       e.partOfSpeech,
       "</termNote>\r\n",
       "            </termGrp>\r\n          </ntig>\r\n        </langSet>\r\n",
       "        <langSet xml:lang=\"",
       e.language,
       "\">\r\n          <ntig>\r\n",
       "            <termGrp>\r\n              <term>",
       e.target,
       "</term>\r\n",
       "              <termNote type=\"partOfSpeech\">",
       e.partOfSpeech,
       "</termNote>\r\n",
       "            </termGrp>\r\n          </ntig>\r\n        </langSet>\r\n      "
       "</termEntry>\r\n"});
}

} // namespace

std::string sampleTermBase(std::uint64_t size) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<martif type=\"TBX\" xml:lang=\"en-US\">\r\n  <text>\r\n    <body>\r\n";
  // The size is tested before each round over the entries, not before each entry, so the result
  // can pass size by up to a round plus the closing tags. With size 0 no round runs and the body
  // stays empty.
  while (doc.size() < size)
    for (const SampleEntry& entry : sampleEntries)
      appendEntry(doc, entry);
  doc += "    </body>\r\n  </text>\r\n</martif>\r\n";
  return doc;
}

} // namespace tbx2glossary::web
