#include "big_documents.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <string_view>
#include <vector>

namespace big_documents {

std::uint64_t Dice::spread(std::uint64_t least, std::uint64_t most) {
  least = std::max<std::uint64_t>(least, 1);
  if (most <= least)
    return least;
  const auto low = static_cast<std::uint64_t>(std::bit_width(least));
  const auto high = static_cast<std::uint64_t>(std::bit_width(most));
  const std::uint64_t bits = between(low, high);
  const std::uint64_t from = std::max(least, std::uint64_t{1} << (bits - 1));
  const std::uint64_t to = bits >= 64 ? most : std::min(most, (std::uint64_t{1} << bits) - 1);
  return between(from, to);
}

const char* nameOf(Family family) {
  switch (family) {
  case Family::Lines:
    return "lines";
  case Family::LookAlikes:
    return "lookalikes";
  case Family::HugeTokens:
    return "huge";
  case Family::Prefixes:
    return "prefixes";
  case Family::Realistic:
    return "realistic";
  case Family::Mixed:
    return "mixed";
  case Family::Faults:
    return "faults";
  case Family::Truncated:
    return "truncated";
  }
  return "?";
}

std::string describe(const DocumentPlan& plan) {
  return std::string(nameOf(plan.family)) + ", seed " + std::to_string(plan.seed) + ", " +
         std::to_string(plan.size) + " bytes" +
         (plan.pieceSize ? ", pieces of " + std::to_string(plan.pieceSize) : "");
}

namespace {

using namespace std::string_view_literals;

// What a run of text may hold: the characters allowed, and those that end it, differ.
enum class Holder : unsigned char { Text, Attribute, Comment, Instruction, CData, Space };

// How a long run is made: of short lines, of words on few lines, or of entry tag look-alikes.
enum class Fill : unsigned char { Lines, Plain, LookAlikes };

// The huge shapes, each spanning up to most of the document.
enum class Huge : unsigned char {
  FieldText,     // the text of a term, a note or a definition
  Skipped,       // an element the reading skips, with text or many children
  Comment,       // in a field, an entry, a language set or the body
  Instruction,   // a processing instruction, where a comment may stand
  CData,         // a CDATA section, in a field or between elements
  Attribute,     // the value of an attribute of an entry, a language set or a skipped element
  EntryTagSpace, // the white space in an entry's start tag
  EntryId,       // the id in an entry's start tag
  DeepEntries,   // real entries deeper than the body: in a skipped element, a field, an entry
  EntryRun,      // many small entries in a row: a split point every few bytes
  Header,        // the martifHeader
};

struct HugeShape {
  Huge kind = Huge::FieldText;
  Fill fill = Fill::Lines;
  std::size_t bytes = 0;
};

// Where in an entry a huge shape goes.
enum class Slot : unsigned char {
  None,
  EntryTag,
  EntryStart,
  LangSetTag,
  InLangSet,
  Descrip,
  Term,
  TermNote,
  EntryEnd
};

// How much of each shape a family's documents hold.
struct Flavour {
  unsigned lines = 0;                   // % of fields and gaps holding many short lines
  unsigned lookAlikes = 0;              // % of places in and between entries given a look-alike
  unsigned prefixes = 0;                // % of entries with a prefix
  unsigned odd = 0;                     // % of entries of an odd build
  unsigned around = 0;                  // % of gaps between entries with text, a comment or a PI
  unsigned secondBody = 0;              // % of documents with a second body, or more
  unsigned afterBody = 0;               // % of documents with entries after the body
  unsigned hugeLeast = 0, hugeMost = 0; // % of the document in huge shapes
  std::vector<Huge> huge;               // the huge shapes drawn from
  std::vector<Fill> fills;              // how their runs are made
};

Flavour flavourOf(Family family) {
  const std::vector<Huge> all = {Huge::FieldText,     Huge::Skipped, Huge::Comment,
                                 Huge::Instruction,   Huge::CData,   Huge::Attribute,
                                 Huge::EntryTagSpace, Huge::EntryId, Huge::DeepEntries,
                                 Huge::EntryRun,      Huge::Header};
  Flavour f;
  switch (family) {
  case Family::Lines:
    f = {60, 2, 0, 3, 10, 5, 5, 40, 95, {}, {Fill::Lines}};
    f.huge = {Huge::FieldText, Huge::Skipped,   Huge::Comment,       Huge::Instruction,
              Huge::CData,     Huge::Attribute, Huge::EntryTagSpace, Huge::Header};
    break;
  case Family::LookAlikes:
    f = {10, 50, 10, 25, 20, 25, 30, 20, 90, {}, {Fill::LookAlikes, Fill::Lines}};
    f.huge = {Huge::Comment,   Huge::Instruction, Huge::CData,       Huge::Attribute,
              Huge::FieldText, Huge::Skipped,     Huge::DeepEntries, Huge::EntryRun};
    break;
  case Family::HugeTokens:
    f = {5, 5, 5, 5, 10, 5, 5, 50, 95, {}, {Fill::Plain, Fill::Lines, Fill::LookAlikes}};
    f.huge = {Huge::FieldText, Huge::Comment,       Huge::Instruction, Huge::CData,
              Huge::Attribute, Huge::EntryTagSpace, Huge::EntryId,     Huge::Header};
    break;
  case Family::Prefixes:
    f = {10, 10, 60, 10, 40, 50, 30, 0, 60, {}, {Fill::Lines, Fill::Plain}};
    f.huge = {Huge::EntryRun, Huge::DeepEntries, Huge::Comment, Huge::EntryTagSpace};
    break;
  case Family::Realistic:
    f = {3, 0, 0, 5, 2, 0, 0, 0, 0, {}, {Fill::Plain}};
    break;
  case Family::Mixed:
  case Family::Faults:
  case Family::Truncated:
    f = {20, 20, 20, 15, 20, 20, 20, 0, 95, all, {Fill::Lines, Fill::Plain, Fill::LookAlikes}};
    break;
  }
  return f;
}

// Words for runs of text, by holder: none may end its holder or break its rules.
constexpr std::string_view everywhere[] = {"file",
                                           "menu",
                                           "setting",
                                           "printer",
                                           "term",
                                           "key",
                                           "termEntry",
                                           "body",
                                           "x",
                                           "a b",
                                           "\t",
                                           " ",
                                           "c",
                                           "d",
                                           "Gr\xC3\xB6\xC3\x9F"
                                           "e",
                                           "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB",
                                           "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB",
                                           "\xE2\x82\xAC",
                                           "\xF0\x9F\x98\x80",
                                           "\xC3\xA9"};
constexpr std::string_view inText[] = {
    "&amp;", "&lt;termEntry&gt;", "&#233;", "&#x1F600;", "&quot;", ">", "'", "\"", "&lt;"};
constexpr std::string_view inAttribute[] = {
    "&amp;", "&lt;termEntry", "&#60;termEntry id=&#39;x&#39;&#62;", ">", "&quot;", "&apos;"};
constexpr std::string_view inComment[] = {
    "<termEntry>", "<x:termEntry id='c'>", "&undefined;", "<", ">", "]]>", "<![CDATA["};
constexpr std::string_view inInstruction[] = {"<termEntry", "<termEntry/>", "&amp;", ">",
                                              "]]>",        "-->",          "<!--"};
constexpr std::string_view inCData[] = {"<termEntry>", "<x:termEntry>", "&amp;", "&undefined;",
                                        "<![CDATA[",   "<!--",          "-->",   "<"};
constexpr std::string_view spaces[] = {" ", " ", "\t", "  "};

// Look-alikes of an entry's start tag, as each holder may hold them.
constexpr std::string_view raw[] = {"<termEntry>",      "<termEntry id=\"c\">",  "<x:termEntry>",
                                    "<termEntry\n",     "<termEntry/>",          "</termEntry>",
                                    "<tbx:termEntry\t", "<termEntry\r\n id='x'>"};
constexpr std::string_view escaped[] = {"&lt;termEntry&gt;", "&lt;x:termEntry id=&quot;1&quot;&gt;",
                                        "&#60;termEntry&#62;", "&lt;termEntry"};

// Names that begin like an entry's, or that are one in another case: not entries.
constexpr std::string_view nearNames[] = {"termEntryX", "termEntry-old",  "termEntry.1",
                                          "termEntry_", "termEntries",    "TermEntry",
                                          "termentry",  "x:termEntryGrp", "TERMENTRY"};
constexpr std::string_view prefixes[] = {"x", "tbx", "t0", "a.b", "x-y", "p"};
constexpr std::string_view languages[] = {"en-US", "de-DE", "fr-FR", "ja-JP",  "ru-RU",
                                          "es",    "pt-BR", "EN",    "zh-Hans"};
constexpr std::string_view skippedNames[] = {"note",    "admin", "xref",     "ref",
                                             "transac", "hi",    "adminGrp", "foreign"};

constexpr std::size_t noPlace = std::numeric_limits<std::size_t>::max();

// Where an entry's start tag stands in the document: faults and cuts go around it.
struct Span {
  std::size_t begin = 0, end = 0;
};

class Writer {
public:
  explicit Writer(const DocumentPlan& made)
      : plan(made), dice(made.seed * 0x9E3779B97F4A7C15u + static_cast<unsigned>(made.family) + 1),
        flavour(flavourOf(made.family)) {}

  std::string write();

private:
  // Line ends of a run: 0 LF, 1 CR LF, 2 CR, 3 each line's own.
  std::string_view lineEnd(unsigned kind) {
    static constexpr std::string_view ends[] = {"\n", "\r\n", "\r"};
    return ends[kind < 3 ? kind : dice.below(3)];
  }
  std::string_view word(Holder holder, char quote);
  std::string_view lookAlike(Holder holder) {
    return holder == Holder::Text || holder == Holder::Attribute ? dice.pick(escaped)
                                                                 : dice.pick(raw);
  }
  void fill(Holder holder, Fill how, std::size_t bytes, char quote = '"');
  void text(Holder holder = Holder::Text);
  void gap();
  void lookAlikeHere(bool inField);
  void hugeToken(const HugeShape& shape, Slot slot);
  void skipped(const HugeShape* shape);
  void entry(const HugeShape* shape, bool top);
  void entries(std::size_t bytes, bool top);
  std::vector<HugeShape> hugeShapes(std::size_t room);
  void body(const std::vector<HugeShape>& shapes);
  void langSet(const HugeShape* shape, Slot slot, bool source, bool odd);
  void field(std::string_view name, const HugeShape* shape, bool here);
  void placeFault();
  void cut();

  const DocumentPlan plan;
  Dice dice;
  Flavour flavour;
  std::string out;
  std::vector<Span> entryTags; // the start tags of entries in a body
  std::vector<Span> hugeSpans;
  std::size_t entriesWritten = 0;
  std::string prefix; // of the entry being written, with its colon
  std::size_t hugeWritten = 0;
  unsigned entryDepth = 0;
};

std::string_view Writer::word(Holder holder, char quote) {
  if (holder == Holder::Space)
    return dice.pick(spaces);
  // Realistic comments, PIs and CDATA hold words, not markup.
  if (dice.percent(75) || (plan.family == Family::Realistic && holder != Holder::Text))
    return dice.pick(everywhere);
  switch (holder) {
  case Holder::Text:
    return dice.pick(inText);
  case Holder::Attribute: {
    const std::string_view w = dice.pick(inAttribute);
    // The other quote may stand as it is.
    return w == "&quot;" && quote == '\'' ? "\""sv : w == "&apos;" && quote == '"' ? "'"sv : w;
  }
  case Holder::Comment:
    return dice.pick(inComment);
  case Holder::Instruction:
    return dice.pick(inInstruction);
  case Holder::CData:
    return dice.pick(inCData);
  case Holder::Space:
    break;
  }
  return " ";
}

void Writer::fill(Holder holder, Fill how, std::size_t bytes, char quote) {
  const std::size_t end = out.size() + bytes;
  const auto ends = static_cast<unsigned>(dice.below(4));
  // Short lines are most often the same one or two bytes, as in exported logs and padding.
  const std::string_view shortLine = dice.pick({"c"sv, ""sv, " "sv, "d\t"sv, "\xC3\xA9"sv});
  const std::string_view line = holder == Holder::Space ? " "sv : shortLine;
  while (out.size() < end) {
    switch (how) {
    case Fill::Lines:
      out += dice.percent(70) ? line : word(holder, quote);
      out += lineEnd(ends);
      break;
    case Fill::Plain:
      out += word(holder, quote);
      if (dice.below(200) == 0)
        out += lineEnd(ends);
      break;
    case Fill::LookAlikes:
      out += holder == Holder::Space ? " "sv : lookAlike(holder);
      out += dice.percent(50) ? lineEnd(ends) : word(holder, quote);
      break;
    }
  }
}

// A short text, one line or a few hundred, of words as term bases hold them.
void Writer::text(Holder holder) {
  if (dice.percent(flavour.lines)) {
    fill(holder, Fill::Lines, dice.spread(2, 4000));
    return;
  }
  const std::uint64_t words = dice.between(1, 8);
  for (std::uint64_t i = 0; i < words; ++i) {
    if (i > 0)
      out += ' ';
    out += dice.percent(85) ? dice.pick(everywhere) : word(holder, '"');
  }
  if (holder == Holder::Text && dice.percent(5))
    out += "<![CDATA[a < b & c]]>";
}

// What stands between two elements: white space, and now and then text, a comment, a PI.
void Writer::gap() {
  if (dice.percent(flavour.lines))
    fill(Holder::Space, Fill::Lines, dice.spread(1, 2000));
  else
    out += dice.pick({"\n"sv, "\r\n"sv, "\n  "sv, ""sv, "\r"sv, "\n\t"sv});
  if (dice.percent(flavour.around))
    switch (dice.below(4)) {
    case 0:
      text();
      break;
    case 1:
      out += "<!-- ";
      text(Holder::Comment);
      out += " -->";
      break;
    case 2:
      out += "<?pi ";
      text(Holder::Instruction);
      out += "?>";
      break;
    default:
      out += "<![CDATA[";
      text(Holder::CData);
      out += "]]>";
      break;
    }
  if (dice.percent(flavour.lookAlikes))
    lookAlikeHere(false);
}

// An entry tag's look-alike where an element may stand; in a field, a real entry element there
// is read as text's child, not as an entry.
void Writer::lookAlikeHere(bool inField) {
  std::uint64_t kind = dice.below(inField ? 7 : 9);
  // Real entries go no deeper than an entry in an entry.
  if ((kind == 6 || kind == 7) && entryDepth >= 2)
    kind = 8;
  switch (kind) {
  case 0:
    out += "<!-- ";
    out += dice.pick(raw);
    out += " -->";
    break;
  case 1:
    out += "<![CDATA[";
    out += dice.pick(raw);
    out += "]]>";
    break;
  case 2:
    out += dice.pick({"<?pi "sv, "<?termEntry "sv, "<?x:termEntry "sv});
    out += dice.pick(raw);
    out += "?>";
    break;
  case 3:
    out += "<note type=\"";
    out += dice.pick(escaped);
    out += "\" target='&lt;termEntry'/>";
    break;
  case 4: {
    const std::string_view name = dice.pick(nearNames);
    out += "<";
    out += name;
    out += dice.pick({">"sv, " id='n'>"sv, "\n>"sv});
    text();
    out += "</";
    out += name;
    out += ">";
    break;
  }
  case 5:
    out += dice.pick(escaped);
    break;
  case 6:
    // A real entry where no entry is read: in a field, in a skipped element, in an entry.
    entry(nullptr, false);
    break;
  case 7:
    out += "<note>";
    entry(nullptr, false);
    out += "</note>";
    break;
  default:
    out += "<termEntry/>";
    break;
  }
}

// A huge token at slot (the caller has written what leads to it).
void Writer::hugeToken(const HugeShape& shape, Slot slot) {
  const std::size_t begin = out.size();
  const bool inTag = slot == Slot::EntryTag || slot == Slot::LangSetTag;
  switch (shape.kind) {
  case Huge::FieldText:
    fill(Holder::Text, shape.fill, shape.bytes);
    break;
  case Huge::Skipped:
    skipped(&shape);
    break;
  case Huge::Comment:
    out += "<!--";
    fill(Holder::Comment, shape.fill, shape.bytes);
    out += "-->";
    break;
  case Huge::Instruction:
    out += dice.pick({"<?pi "sv, "<?termEntry\n"sv, "<?x "sv});
    fill(Holder::Instruction, shape.fill, shape.bytes);
    out += "?>";
    break;
  case Huge::CData:
    out += "<![CDATA[";
    fill(Holder::CData, shape.fill, shape.bytes);
    out += "]]>";
    break;
  case Huge::Attribute: {
    const char quote = dice.percent(80) ? '"' : '\'';
    if (!inTag)
      out += "<note";
    // Not xml:lang in a language set's tag, which has one already.
    out += inTag ? dice.pick({" type="sv, "\r\n  target="sv})
                 : dice.pick({" type="sv, "\r\n  target="sv, " xml:lang = "sv});
    out += quote;
    fill(Holder::Attribute, shape.fill, shape.bytes, quote);
    out += quote;
    if (!inTag)
      out += dice.percent(50) ? "/>" : "></note>";
    break;
  }
  case Huge::EntryTagSpace:
    fill(Holder::Space, Fill::Lines, shape.bytes);
    break;
  case Huge::EntryId:
    out += " id=\"";
    fill(Holder::Attribute, shape.fill == Fill::Lines ? Fill::Lines : Fill::Plain, shape.bytes);
    out += "\"";
    break;
  case Huge::DeepEntries: {
    const std::string_view wrapper = dice.pick({"note"sv, "group"sv, "termEntry"sv});
    const bool wrapped = slot != Slot::Descrip && slot != Slot::Term && slot != Slot::TermNote;
    if (wrapped)
      out.append("<").append(wrapper).append(">");
    entries(shape.bytes, false);
    if (wrapped)
      out.append("</").append(wrapper).append(">");
    break;
  }
  case Huge::EntryRun:
    entries(shape.bytes, slot == Slot::None);
    break;
  case Huge::Header:
    fill(Holder::Text, shape.fill, shape.bytes);
    break;
  }
  hugeSpans.push_back({begin, out.size()});
  hugeWritten += out.size() - begin;
}

// An element the reading skips: a note with text, or a group of many small children.
void Writer::skipped(const HugeShape* shape) {
  const std::string_view name = dice.pick(skippedNames);
  out.append("<").append(name).append(dice.percent(70) ? ">" : " type=\"x\">");
  if (!shape) {
    text();
    if (dice.percent(flavour.lookAlikes))
      lookAlikeHere(true);
  } else if (dice.percent(50)) {
    fill(Holder::Text, shape->fill, shape->bytes);
  } else {
    const std::size_t end = out.size() + shape->bytes;
    const auto ends = static_cast<unsigned>(dice.below(4));
    while (out.size() < end) {
      const std::string_view child = dice.pick({"transac"sv, "date"sv, "hi"sv, "x"sv});
      out.append("<").append(child).append(">");
      text();
      out.append("</").append(child).append(">");
      if (shape->fill != Fill::Plain)
        out += lineEnd(ends);
    }
  }
  out.append("</").append(name).append(">");
}

void Writer::field(std::string_view name, const HugeShape* shape, bool here) {
  out.append("<").append(prefix).append(name);
  if (name == "descrip")
    out += dice.pick({" type=\"definition\""sv, " type=\"context\""sv, ""sv});
  else if (name == "termNote")
    out += dice.pick({" type=\"partOfSpeech\""sv, " type=\"grammaticalGender\""sv, ""sv});
  out += '>';
  if (here && shape) {
    if (shape->kind == Huge::FieldText || shape->kind == Huge::Skipped || dice.percent(50))
      text();
    if (shape->kind == Huge::Skipped)
      skipped(shape);
    else
      hugeToken(*shape, name == "term" ? Slot::Term : Slot::Descrip);
  }
  text();
  if (dice.percent(flavour.lookAlikes / 2))
    lookAlikeHere(true);
  if (dice.percent(flavour.odd / 3))
    out += dice.pick({"\tafter a tab"sv, "\nafter a line end"sv, "<hi>in a child</hi>tail"sv});
  out.append("</").append(prefix).append(name).append(">");
}

void Writer::langSet(const HugeShape* shape, Slot slot, bool source, bool odd) {
  out.append("<").append(prefix).append("langSet xml:lang=\"").append(dice.pick(languages));
  out += '"';
  if (slot == Slot::LangSetTag)
    hugeToken(*shape, slot);
  out += '>';
  gap();
  if (slot == Slot::InLangSet) {
    if (shape->kind == Huge::Skipped)
      skipped(shape);
    else
      hugeToken(*shape, slot);
    gap();
  }
  if (dice.percent(5)) {
    // A descrip outside a descripGrp: a definition elsewhere than the row's, when of that type.
    field("descrip", nullptr, false);
    gap();
  }
  if (source || slot == Slot::Descrip || dice.percent(20)) {
    out.append("<").append(prefix).append("descripGrp>");
    field("descrip", shape, slot == Slot::Descrip);
    if (dice.percent(20))
      skipped(nullptr);
    out.append("</").append(prefix).append("descripGrp>");
    gap();
  }
  const bool tig = odd && dice.percent(30);
  const bool termless = odd && !tig && dice.percent(30);
  out.append("<").append(prefix).append(tig ? "tig>" : "ntig>");
  if (!tig)
    out.append("<").append(prefix).append("termGrp>");
  if (!termless)
    field("term", shape, slot == Slot::Term);
  if (odd && dice.percent(20))
    field("term", nullptr, false); // a second term: the last one counts
  if (slot == Slot::TermNote || dice.percent(60))
    field("termNote", shape, slot == Slot::TermNote);
  if (!tig)
    out.append("</").append(prefix).append("termGrp>");
  if (dice.percent(15))
    skipped(nullptr);
  out.append("</").append(prefix).append(tig ? "tig>" : "ntig>");
  gap();
  if (dice.percent(15)) {
    // A second term, with a status that the choice of the preferred term reads.
    const bool secondTig = dice.percent(30);
    out.append("<").append(prefix).append(secondTig ? "tig>" : "ntig><");
    if (!secondTig)
      out.append(prefix).append("termGrp>");
    field("term", nullptr, false);
    out.append("<").append(prefix).append("termNote type=\"administrativeStatus\">");
    out += dice.pick(
        {"preferredTerm-admn-sts"sv, "deprecatedTerm-admn-sts"sv, "\n  preferredTerm-admn-sts "sv});
    out.append("</").append(prefix).append("termNote>");
    if (!secondTig)
      out.append("</").append(prefix).append("termGrp>");
    out.append("</").append(prefix).append(secondTig ? "tig>" : "ntig>");
    gap();
  }
  out.append("</").append(prefix).append("langSet>");
}

// A term entry; shape, when given, goes into it somewhere. top: it stands in a body.
void Writer::entry(const HugeShape* shape, bool top) {
  ++entryDepth;
  const std::string outer = prefix;
  prefix.clear();
  bool declare = false;
  if (dice.percent(flavour.prefixes)) {
    if (dice.percent(5))
      prefix = std::string(dice.between(500, 700), 'p');
    else
      prefix = dice.pick(prefixes);
    prefix += ':';
    declare = dice.percent(60);
  }
  // The slot for shape, among those its kind may take.
  Slot slot = Slot::None;
  if (shape)
    switch (shape->kind) {
    case Huge::FieldText:
      slot = dice.pick({Slot::Descrip, Slot::Term, Slot::TermNote});
      break;
    case Huge::Comment:
    case Huge::Instruction:
    case Huge::CData:
    case Huge::Skipped:
      slot = dice.pick({Slot::Descrip, Slot::Term, Slot::TermNote, Slot::EntryStart,
                        Slot::InLangSet, Slot::EntryEnd});
      break;
    case Huge::Attribute:
      slot = dice.pick({Slot::EntryTag, Slot::LangSetTag, Slot::InLangSet});
      break;
    case Huge::EntryTagSpace:
    case Huge::EntryId:
      slot = Slot::EntryTag;
      break;
    case Huge::DeepEntries:
      slot = dice.pick({Slot::EntryStart, Slot::InLangSet, Slot::Descrip, Slot::Term});
      break;
    case Huge::EntryRun:
    case Huge::Header:
      break;
    }
  const bool odd = dice.percent(flavour.odd);
  const std::size_t tagBegin = out.size();
  out.append("<").append(prefix).append("termEntry");
  if (slot == Slot::EntryTag)
    hugeToken(*shape, slot);
  if ((slot != Slot::EntryTag || shape->kind != Huge::EntryId) && dice.percent(80))
    out.append(dice.pick({" id=\""sv, "\n  id=\""sv, "\tid = \""sv, " id\r\n=\""sv}))
        .append(dice.percent(50) ? "c" : "uuid-")
        .append(std::to_string(entriesWritten))
        .append("\"");
  if (declare)
    out.append(" xmlns:").append(prefix, 0, prefix.size() - 1).append("=\"urn:x\"");
  ++entriesWritten;
  // Empty, unless shape has to go inside.
  const bool empty = odd && (!shape || slot == Slot::EntryTag) && dice.percent(10);
  out += empty ? "/>" : ">";
  if (top)
    entryTags.push_back({tagBegin, out.size()});
  if (!empty) {
    gap();
    if (slot == Slot::EntryStart) {
      if (shape->kind == Huge::Skipped)
        skipped(shape);
      else
        hugeToken(*shape, slot);
      gap();
    }
    if (dice.percent(10)) {
      // A descrip for the whole entry, in a descripGrp or not: not read into the row, since it
      // stands in no language set, but a definition there is told of, or taken by a choice.
      const bool group = dice.percent(50);
      out.append(group ? "<descripGrp><descrip type=\"" : "<descrip type=\"");
      out.append(dice.pick({"subjectField"sv, "definition"sv}));
      out.append("\">");
      text();
      out.append(group ? "</descrip></descripGrp>" : "</descrip>");
      gap();
    }
    std::uint64_t sets = 2;
    if (odd)
      sets = dice.pick({0u, 1u, 1u, 3u, 2u});
    const std::uint64_t shapeSet = dice.below(std::max<std::uint64_t>(sets, 1));
    for (std::uint64_t i = 0; i < sets; ++i) {
      const bool mine = i == shapeSet;
      langSet(mine ? shape : nullptr, mine ? slot : Slot::None, i == 0, odd);
      gap();
    }
    if (sets == 0 && slot != Slot::None && slot != Slot::EntryTag && slot != Slot::EntryStart)
      hugeToken(*shape, Slot::EntryEnd);
    if (odd && dice.percent(20) && entryDepth < 3) {
      // An entry in an entry: skipped with all it holds.
      entry(nullptr, false);
      gap();
    }
    if (slot == Slot::EntryEnd) {
      if (shape->kind == Huge::Skipped)
        skipped(shape);
      else
        hugeToken(*shape, slot);
      gap();
    }
    out.append("</").append(prefix).append("termEntry").append(dice.percent(90) ? ">" : "\n>");
  }
  prefix = outer;
  --entryDepth;
}

// Entries, and what stands between them, for about bytes; top: they stand in a body.
void Writer::entries(std::size_t bytes, bool top) {
  static constexpr std::string_view small[] = {
      "<termEntry/>", "<termEntry></termEntry>",
      "<termEntry id=\"r\"><langSet xml:lang=\"en\"><ntig><termGrp><term>a</term></termGrp>"
      "</ntig></langSet></termEntry>",
      "<x:termEntry/>"};
  const std::size_t end = out.size() + bytes;
  const bool tiny = dice.percent(50);
  while (out.size() < end) {
    if (tiny) {
      const std::string_view e = dice.pick(small);
      if (top)
        entryTags.push_back({out.size(), out.size() + e.find('>') + 1});
      out += e;
      out += dice.pick({"\n"sv, ""sv, "\r\n"sv, "\r"sv});
    } else {
      entry(nullptr, top);
      gap();
    }
  }
}

// The huge shapes of a document of about room bytes.
std::vector<HugeShape> Writer::hugeShapes(std::size_t room) {
  std::vector<HugeShape> shapes;
  if (flavour.huge.empty() || flavour.hugeMost == 0)
    return shapes;
  const std::size_t share = room / 100 * dice.between(flavour.hugeLeast, flavour.hugeMost);
  std::vector<std::uint64_t> weights(dice.between(1, 6));
  std::uint64_t sum = 0;
  for (std::uint64_t& w : weights)
    sum += (w = dice.between(1, 100));
  for (const std::uint64_t w : weights) {
    HugeShape s;
    s.kind = flavour.huge[dice.below(flavour.huge.size())];
    s.fill = flavour.fills[dice.below(flavour.fills.size())];
    s.bytes = std::max<std::size_t>(share / sum * w, 16);
    shapes.push_back(s);
  }
  return shapes;
}

// The body's content: entries, with shapes among them, up to about the plan's size.
void Writer::body(const std::vector<HugeShape>& shapes) {
  const std::size_t bodyStart = out.size();
  std::size_t hugeBytes = 0;
  for (const HugeShape& s : shapes)
    hugeBytes += s.bytes;
  const std::size_t room = plan.size > bodyStart + 64 ? plan.size - bodyStart - 64 : 64;
  const std::size_t rest = room > hugeBytes ? room - hugeBytes : 0;
  const bool noEntries = plan.family != Family::Realistic && dice.percent(3);
  // Where among the entries each shape goes: after so many bytes of them.
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < shapes.size(); ++i)
    at.push_back(dice.below(rest + 1));
  std::sort(at.begin(), at.end());
  std::size_t secondAt = dice.percent(flavour.secondBody) ? dice.below(rest + 1) : noPlace;
  const std::size_t hugeBefore = hugeWritten;
  std::size_t placed = 0;
  while (out.size() < plan.size || placed < shapes.size()) {
    const std::size_t normal = out.size() - bodyStart - (hugeWritten - hugeBefore);
    if (placed < shapes.size() && (normal >= at[placed] || out.size() >= plan.size)) {
      const HugeShape& shape = shapes[placed++];
      const bool entryShape = shape.kind == Huge::EntryTagSpace || shape.kind == Huge::EntryId;
      if (!entryShape && (shape.kind == Huge::EntryRun || noEntries || dice.percent(30))) {
        // In the body itself, between entries.
        if (shape.kind == Huge::Skipped)
          skipped(&shape);
        else
          hugeToken(noEntries && shape.kind == Huge::EntryRun
                        ? HugeShape{Huge::Comment, shape.fill, shape.bytes}
                        : shape,
                    Slot::None);
      } else {
        entry(&shape, true);
      }
      gap();
      continue;
    }
    if (normal >= secondAt) {
      secondAt = dice.percent(30) ? normal + dice.below(rest + 1) : noPlace;
      out += dice.pick({"</body>\n<body>"sv, "</body><body>"sv, "</body>text<body>"sv,
                        "</body>\r\n<!-- <termEntry> -->\r\n<body type='second'>"sv});
    }
    if (noEntries) {
      if (dice.percent(50))
        skipped(nullptr);
      else
        text();
    } else {
      entry(nullptr, true);
    }
    gap();
  }
}

// One fault, most often just before or after an entry tag where a piece begins.
void Writer::placeFault() {
  static constexpr std::string_view faults[] = {"</mismatch>",
                                                "\xFF",
                                                "\xC3(",
                                                "\xED\xA0\x80",
                                                "\xF0\x9F\x98",
                                                "\xC0\xAF",
                                                "&undefined;",
                                                "\x01",
                                                "]]>",
                                                "<a b=\"<termEntry\"/>",
                                                "<!-- -- -->",
                                                "&#0;",
                                                "<termEntry id='a' id='b'>",
                                                "</termEntry>",
                                                "<",
                                                "&",
                                                "</body>",
                                                "<termEntry",
                                                "\r\n\x0B"};
  const std::string_view fault = dice.pick(faults);
  std::size_t at = 0;
  const std::uint64_t where = entryTags.empty() ? 6 : dice.below(8);
  // The entry tag a piece begins at: the first after a piece's worth of bytes.
  Span tag;
  if (!entryTags.empty()) {
    std::size_t index = dice.below(entryTags.size());
    if (plan.pieceSize > 0) {
      const std::size_t pieces = out.size() / plan.pieceSize;
      const std::size_t target = entryTags.front().begin + plan.pieceSize * dice.between(1, pieces);
      index = static_cast<std::size_t>(
          std::lower_bound(entryTags.begin(), entryTags.end(), target,
                           [](const Span& s, std::size_t t) { return s.begin < t; }) -
          entryTags.begin());
      index = std::min(index, entryTags.size() - 1);
    }
    tag = entryTags[index];
  }
  switch (where) {
  case 0:
    at = tag.begin - std::min<std::size_t>(tag.begin, dice.below(3));
    break;
  case 1:
    at = tag.end + dice.below(3);
    break;
  case 2:
    at = tag.begin + dice.between(1, tag.end - tag.begin - 1);
    break;
  case 3:
    at = tag.end + dice.below(300);
    break;
  case 4:
    at = tag.begin - std::min<std::size_t>(tag.begin, dice.below(300));
    break;
  case 5:
    if (!hugeSpans.empty()) {
      const Span s = hugeSpans[dice.below(hugeSpans.size())];
      at = dice.percent(50) ? s.end + dice.below(3) : s.end - std::min(s.end, dice.between(1, 3));
      break;
    }
    [[fallthrough]];
  default:
    at = dice.below(out.size());
    break;
  }
  out.insert(std::min(at, out.size()), fault);
}

// Cuts the document short, most often in or beside an entry tag where a piece begins.
void Writer::cut() {
  std::size_t at = dice.below(out.size());
  if (!entryTags.empty()) {
    const Span tag = entryTags[dice.below(entryTags.size())];
    switch (dice.below(8)) {
    case 0:
      at = tag.begin + dice.below(tag.end - tag.begin + 1);
      break;
    case 1:
      at = tag.end + dice.below(3);
      break;
    case 2:
      // Between a CR and its LF.
      if (const std::size_t crlf = out.find("\r\n", tag.begin); crlf != std::string::npos) {
        at = crlf + 1;
        break;
      }
      [[fallthrough]];
    case 3:
      // In a character of several bytes.
      for (at = tag.end; at < out.size() && static_cast<unsigned char>(out[at]) < 0xC0; ++at) {
      }
      at += 1;
      break;
    case 4:
      if (!hugeSpans.empty()) {
        const Span s = hugeSpans[dice.below(hugeSpans.size())];
        at = s.begin + dice.below(s.end - s.begin + 1);
        break;
      }
      [[fallthrough]];
    case 5:
      at = out.size() - std::min<std::size_t>(out.size(), dice.between(1, 40));
      break;
    default:
      break;
    }
  }
  out.resize(std::min(at, out.size()));
}

std::string Writer::write() {
  out.reserve(plan.size + plan.size / 8 + 4096);
  out += dice.pick({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"sv,
                    "<?xml version='1.0' encoding='utf-8' standalone='yes'?>"sv,
                    "<?xml version=\"1.0\"?>"sv});
  out += dice.pick({"\n"sv, "\r\n"sv, "\r"sv, ""sv});
  if (plan.family == Family::Mixed && dice.percent(15))
    out += "<!DOCTYPE martif SYSTEM \"TBXcoreStructV02.dtd\">\n";
  std::vector<HugeShape> shapes = hugeShapes(plan.size);
  // Now and then a big header or a big comment before the first entry, in any family.
  const bool realistic = plan.family == Family::Realistic;
  if (!realistic && dice.percent(10))
    shapes.insert(shapes.begin(), {Huge::Header, dice.percent(50) ? Fill::Lines : Fill::Plain,
                                   plan.size / 100 * dice.between(1, 40)});
  const bool commentFirst = !realistic && dice.percent(10);
  out += "<martif type=\"TBX\" xml:lang=\"en\">";
  out += dice.pick({"\n"sv, ""sv, "\r\n"sv});
  out += "<martifHeader><fileDesc><sourceDesc><p>";
  text();
  for (const HugeShape& shape : shapes)
    if (shape.kind == Huge::Header)
      hugeToken(shape, Slot::None);
  std::erase_if(shapes, [](const HugeShape& s) { return s.kind == Huge::Header; });
  out += "</p></sourceDesc></fileDesc></martifHeader>";
  out += dice.pick({"\n"sv, ""sv, "\r\n"sv});
  out += "<text><body>";
  out += dice.pick({"\n"sv, ""sv, "\r\n"sv});
  if (commentFirst) {
    hugeToken({Huge::Comment, flavour.fills[dice.below(flavour.fills.size())],
               plan.size / 100 * dice.between(1, 40)},
              Slot::None);
    gap();
  }
  body(shapes);
  out += "</body>";
  if (dice.percent(flavour.afterBody)) {
    // Entries after the body: in a back matter, in the text, in a skipped element.
    const std::uint64_t where = dice.below(3);
    out += where == 0 ? "<back>" : where == 1 ? "\n" : "<body/><note>";
    entries(plan.size / 100 * dice.between(0, 10), false);
    out += where == 0 ? "</back>" : where == 1 ? "" : "</note>";
  }
  out += dice.pick({"\n</text>\n</martif>\n"sv, "</text></martif>"sv, "\r\n</text>\r\n</martif>"sv,
                    "</text></martif>\n<!-- <termEntry> -->\n<?pi <termEntry?>\n"sv});
  if (plan.family == Family::Faults)
    placeFault();
  if (plan.family == Family::Truncated)
    cut();
  return std::move(out);
}

} // namespace

std::string makeDocument(const DocumentPlan& plan) { return Writer(plan).write(); }

} // namespace big_documents
