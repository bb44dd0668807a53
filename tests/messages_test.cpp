/*
 * Holds the program's messages to three standards: how they wrap on a terminal, that they stand in
 * the man page word for word, and how the page words its counts and file names. The man page tests
 * fill the message functions with marker numbers and names, swap those for the page's own italic
 * names, and search the page text once its escapes are made plain. A message reworded in the code
 * but not in the page, or the reverse, therefore fails here. The remaining tests compare the
 * functions' results directly with the expected text.
 */
#include "console/wrap.hpp"
#include "reading/outcome/outcome.hpp"
#include "termbase/entry_facts.hpp"
#include "terminal_screen.hpp"
#include "words/character_names.hpp"
#include "words/failures.hpp"
#include "words/fault_words.hpp"
#include "words/next_step.hpp"
#include "words/notices.hpp"
#include "words/numbers.hpp"
#include "words/page_words.hpp"
#include "words/warnings.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;
using namespace tbx2glossary::console;

namespace {

// Lines wrap between words, one column short of the width; a word longer than a line is cut;
// a file or a pipe (width 0) gets the line whole.
TEST(Wrap, BreaksBetweenWordsShortOfTheWidth) {
  // Each case gives a line, a width and the wrapped text. In 14 columns 13 may be filled, which
  // "open out.txt:" does exactly. In 3 columns "a  b" breaks at its two spaces and both are
  // dropped. In 5 columns the eight letters are cut into two pieces of 4. A width of 1 would leave
  // no column to fill, so the word stays whole.
  const struct {
    std::string line;
    unsigned columns;
    std::string wrapped;
  } cases[] = {
      {"open out.txt: Permission denied", 0, "open out.txt: Permission denied\n"},
      {"open out.txt: Permission denied", 32, "open out.txt: Permission denied\n"},
      // 31 characters fill 31 columns of 32 at most; in 31 columns, 30.
      {"open out.txt: Permission denied", 31, "open out.txt: Permission\ndenied\n"},
      {"open out.txt: Permission denied", 14, "open out.txt:\nPermission\ndenied\n"},
      {"a  b", 3, "a\nb\n"},
      {"abcdefgh ij", 5, "abcd\nefgh\nij\n"},
      // UTF-8 takes a column a character, and is never cut inside one.
      {"T\xC3\xA9rminos de Jos\xC3\xA9", 10, "T\xC3\xA9rminos\nde Jos\xC3\xA9\n"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\n\xC3\xA9\n"},
      {"one", 1, "one\n"},
  };
  // The trace names the line and its width, since several cases share the same line and a failure
  // would otherwise not tell which one it was.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " in " + std::to_string(c.columns));
    EXPECT_EQ(wrapToWidth(c.line, c.columns), c.wrapped);
  }
  // On a screen as wide, nothing wraps of itself: each line of the message stands alone.
  const std::string message = "2026/12/15 09:30:00 open MicrosoftTermCollection.tbx: this is a "
                              "folder, not a file: rename or move the folder";
  // The wrapped text is put through a screen of 40 columns, so what is checked is what would be
  // seen, not only where the line feeds fall.
  const std::vector<std::string> screen = screenAfter(wrapToWidth(message, 40), 40);
  std::string joined;
  for (const std::string& line : screen) {
    // The size is in bytes, which equals columns here because the message is plain ASCII. A line
    // of 40 would reach the screen's edge.
    EXPECT_LT(line.size(), 40u) << line;
    if (!line.empty())
      joined += (joined.empty() ? "" : " ") + line;
  }
  // Rejoined with single spaces, the lines must give back the message, so a break may replace just
  // one space and may lose or add no word.
  EXPECT_EQ(joined, message);
}

// Returns the man page's source with its character escapes made plain. The font escapes such as
// \fI stay as they are, because the names put into the messages carry them too.
std::string manPage() {
  std::ifstream in(MAN_PAGE, std::ios::binary);
  // A page that cannot be opened gives an empty string, which the tests check for before they
  // search it.
  std::string page{std::istreambuf_iterator<char>(in), {}};
  // The escapes that stand for plain characters in the messages' lines.
  for (const auto& [escape, plain] : {std::pair<std::string, std::string>{"\\-", "-"},
                                      {"\\(dq", "\""},
                                      {"\\(aq", "'"},
                                      {"\\&", ""},
                                      {"\\e", "\\"}}) {
    // The search goes on after the replacement, so a character just put in is not read again as
    // part of the same escape. The escape for the backslash comes last in the list: done earlier,
    // the backslashes it yields could join with the letters after them and be taken for other
    // escapes.
    for (size_t at = 0; (at = page.find(escape, at)) != std::string::npos; at += plain.size())
      page.replace(at, escape.size(), plain);
  }
  // The text is still roff source with its line breaks, so a message is found only where the page
  // has it on one source line.
  return page;
}

// text with each of the numbers the messages were given in place of its name in the man page.
std::string withNames(std::string text) {
  // The numbers are all different, so each can be traced to one name: a count of 4,242 becomes n
  // and a line of 4141 becomes line. Numbers stand both with and without the comma, since a
  // message may group the thousands of a count but not those of a line number. A number given to a
  // message in a test needs its pair here, or the message will not be found in the page.
  for (const auto& [number, name] : {std::pair<std::string, std::string>{"4,242", "\\fIn\\fP"},
                                     {"4,444", "\\fIm\\fP"},
                                     {"4,545", "\\fIlines\\fP"},
                                     {"4242", "\\fIn\\fP"},
                                     {"4444", "\\fIm\\fP"},
                                     {"4141", "\\fIline\\fP"},
                                     {"4343", "\\fIcolumn\\fP"},
                                     {"4545", "\\fIlines\\fP"},
                                     {"ENCODING", "\\fIencoding\\fP"},
                                     {"2.3 GB", "\\fIsize\\fP"}}) {
    // Each occurrence is replaced, and the search resumes after the name just put in.
    for (size_t at = 0; (at = text.find(number, at)) != std::string::npos; at += name.size())
      text.replace(at, number.size(), name);
  }
  return text;
}

// text with the words of what replaces given in their place.
std::string withWords(std::string text, const std::string& replaced, std::string_view words) {
  // Only the first occurrence is replaced. An empty string would be found at position 0 and the
  // words put in front of the text, hence the test for it. Where the replaced words are absent the
  // text comes back unchanged, so a caller may pass messages that do not contain them.
  if (const size_t at = text.find(replaced); !replaced.empty() && at != std::string::npos)
    text.replace(at, replaced.size(), words);
  return text;
}

// Every message the program gives stands in the man page, word for word, with its variable
// parts named as the page names them.
TEST(Messages, EachStandsInTheManPage) {
  // No field is changed, so the messages carry the default file names and the page has to use the
  // same ones.
  const FileNames names;
  // The reason and the permissions are given as the page's italic names from the start, so these
  // parts need no replacement later.
  const auto failure = [](FileProblem problem) {
    return FileFailure{problem, "\\fIreason\\fP", "\\fIpermissions\\fP"};
  };
  std::vector<std::string> messages;
  // Lists the problems that opening the input is tested with; the shorter lists below do the same
  // for reading it and for creating the glossary.
  for (const FileProblem problem :
       {FileProblem::NotFound, FileProblem::Folder, FileProblem::AccessDenied, FileProblem::InUse,
        FileProblem::Other})
    messages.push_back(inputOpenFailure(names, failure(problem), "\\fIdir\\fP"));
  for (const FileProblem problem : {FileProblem::OutOfMemory, FileProblem::Other})
    messages.push_back(inputReadFailure(names, failure(problem)));
  for (const FileProblem problem : {FileProblem::Folder, FileProblem::AccessDenied,
                                    FileProblem::InUse, FileProblem::DiskFull, FileProblem::Other})
    messages.push_back(glossaryFailure(names, GlossaryStep::Create, failure(problem)));
  // Writing and closing can fail with or without the previous glossary kept, and the messages are
  // collected for both.
  for (const bool previousKept : {false, true}) {
    for (const FileProblem problem :
         {FileProblem::DiskFull, FileProblem::OutOfMemory, FileProblem::Other})
      messages.push_back(
          glossaryFailure(names, GlossaryStep::Write, failure(problem), previousKept));
    messages.push_back(
        glossaryFailure(names, GlossaryStep::Close, failure(FileProblem::Other), previousKept));
  }
  // A failure of the document, its reason named; then what the glossary holds, and what to
  // do, with the conversion named.
  const ReadOutcome read = failedAt(4141, 4343, {.kind = FaultKind::NoRoot});
  // The fault itself is only an example: its words are swapped for the page's reason, as the
  // faults' own wording is checked in the next test.
  messages.push_back(withWords(readFailure(names, read, {}, SystemKind::Posix),
                               faultWords(read.fault), "\\fIreason\\fP"));
  // The first number is the rows and the second the lines they take. The pairs cover no rows, one
  // row, many rows, and rows that span more lines than there are rows, such as 1 row on 4,545
  // lines.
  for (const RowsKept kept : {RowsKept{0, 0}, RowsKept{1, 1}, RowsKept{4242, 4242},
                              RowsKept{1, 4545}, RowsKept{4242, 4545}})
    messages.push_back(rowsBeforeFailure(names, kept));
  for (const SystemKind system : {SystemKind::Posix, SystemKind::Windows}) {
    // The conversion advice differs by system, so it is collected once for each and then named as
    // a whole inside the next steps.
    const std::string conversion = conversionWords(system, "ENCODING", names.input);
    messages.push_back(conversion);
    // The conversion swapped out must be the very one the step contains: the encoding passed in
    // for the cause Encoding, WINDOWS-1252 for the others. A cause whose step has no conversion
    // passes through withWords unchanged.
    for (const LikelyCause cause :
         {LikelyCause::BrokenMarkup, LikelyCause::LegacyEncoding, LikelyCause::Encoding,
          LikelyCause::CutShort, LikelyCause::Empty})
      messages.push_back(withWords(
          nextStep(names, cause, "ENCODING", system),
          conversionWords(system, cause == LikelyCause::Encoding ? "ENCODING" : "WINDOWS-1252",
                          names.input),
          "\\fIconversion\\fP"));
  }
  // This size is worded as 2.3 GB, which withNames then turns into the page's size.
  messages.push_back(outOfMemoryWhileReading(2'345'678'901));
  messages.push_back(outOfMemoryWhileConverting(names));
  messages.push_back(standardOutputFailure("\\fIreason\\fP"));
  messages.push_back(argumentsNotice(names));
  messages.emplace_back(startNotice);
  messages.emplace_back(doneNotice);
  // Each warning, of many entries.
  EntryFacts facts;
  // The total is 4444, shown as m, and differs from the 4242 of the tallies, shown as n, so a
  // message that mixed up the two would not match the page.
  facts.entries = 4444;
  for (EntryTally* tally : {&facts.termInTig, &facts.fewLangSets, &facts.splitRow})
    *tally = {4242, 4141};
  for (const std::string& warning : glossaryWarnings(facts, names))
    messages.push_back(warning);
  // The count now equals the number of entries, the case in which all of them are termless. The
  // earlier tallies are still set and their warnings already collected, so only the one at index 1
  // is taken; this relies on the order in which glossaryWarnings gives them.
  facts.termless = {4444, 4141};
  messages.push_back(glossaryWarnings(facts, names)[1]);
  // The warnings of the languages, their lists of languages named as the page names them.
  EntryFacts languages;
  // A fresh set of facts keeps the tallies above from adding their warnings to the four expected
  // below.
  languages.entries = 4444;
  languages.sameLanguage = languages.manyLangSets = {4242, 4141};
  for (ColumnLanguages* column : {&languages.source, &languages.target}) {
    // Two languages are met in each column, one in 1 entry and x in 4242, which makes 4243 entries
    // with a language. The rarer is listed first here, while the warning names x first.
    column->languages.met = {{"\\fIlanguage\\fP", 1}, {"x", 4242}};
    column->withLanguage = {4243, 4141};
    column->firstOther = {1, 4141};
  }
  // Three languages over the whole term base give the list "a, b and c", which the page shows as k
  // languages.
  languages.languages.met = {{"a", 1}, {"b", 1}, {"c", 1}};
  // Puts the page's names in place of the lists in a warning. Each part is replaced at most once
  // and skipped where it is missing, so one function serves all the language warnings. The parts
  // quote the warnings literally: a change in how a list is worded must be made here as well.
  const auto listsNamed = [](std::string warning) {
    for (const auto& [part, name] :
         {std::pair<std::string, std::string>{"2 languages, x in 4,242 term entries and "
                                              "\\fIlanguage\\fP in 1",
                                              "\\fIlanguages\\fP"},
          {"3 languages (a, b and c)", "\\fIk\\fP languages (\\fIlanguages\\fP)"},
          {"hold x (each", "hold \\fIsource\\fP (each"},
          {"and x (the second)", "and \\fItarget\\fP (the second)"},
          {"among them \\fIlanguage\\fP, x0, x1, x2, x3 and more than 59 more",
           "among them \\fIlanguages\\fP"}})
      if (const size_t at = warning.find(part); at != std::string::npos)
        warning.replace(at, part.size(), name);
    return warning;
  };
  const std::vector<std::string> languageWarnings = glossaryWarnings(languages, names);
  // The count is checked because a warning that was not given would otherwise go unnoticed: the
  // search below looks only for the messages collected.
  EXPECT_EQ(languageWarnings.size(), 4u);
  for (const std::string& warning : languageWarnings)
    messages.push_back(listsNamed(warning));
  // Refills both columns to reach the wording for a full list: one named language and x0 to x62
  // make 64, and the flag more says that others were met beyond them. The warning names five, so
  // "more than 59 more" is 64 less 5.
  for (ColumnLanguages* column : {&languages.source, &languages.target}) {
    column->languages.met.clear();
    column->languages.met.push_back({"\\fIlanguage\\fP", 0});
    for (int i = 0; i < 63; ++i) {
      LanguageCount& l = column->languages.met.emplace_back();
      l.language = 'x';
      l.language += std::to_string(i);
    }
    column->languages.more = true;
  }
  // The other warnings of these facts were collected above, so only those for the full list are
  // added.
  for (const std::string& warning : glossaryWarnings(languages, names))
    if (warning.find("more than 64") != std::string::npos)
      messages.push_back(listsNamed(warning));

  // The warnings of what the rows leave out, the types of the notes named as the page names
  // them.
  EntryFacts leftOut;
  leftOut.entries = 4444;
  // All three tallies are set, so that the warnings of several terms, of definitions elsewhere and
  // of mixed notes are given together.
  leftOut.severalTerms = leftOut.definitionElsewhere = leftOut.mixedNotes = {4242, 4141};
  leftOut.noteTypes.met = {{"a", 1}, {"b", 1}, {"c", 1}};
  const std::vector<std::string> leftOutWarnings = glossaryWarnings(leftOut, names);
  EXPECT_EQ(leftOutWarnings.size(), 3u);
  // Taken by value, as the list of types is replaced in the copy before it is collected.
  for (std::string warning : leftOutWarnings) {
    const std::string types = "3 types (a, b and c)";
    if (const size_t at = warning.find(types); at != std::string::npos)
      warning.replace(at, types.size(), "\\fIk\\fP types (\\fItypes\\fP)");
    messages.push_back(warning);
  }

  const std::string page = manPage();
  // Stops here with the path if the page could not be read, instead of failing once for each
  // message.
  ASSERT_FALSE(page.empty()) << MAN_PAGE;
  for (const std::string& message : messages) {
    // The numbers are replaced only now, in one place for all the messages, and a failure shows
    // the text as the page should have it.
    const std::string named = withNames(message);
    EXPECT_NE(page.find(named), std::string::npos) << named;
  }
}

// What was wrong in the document, for each kind of fault: the man page's words for it stand in
// its DIAGNOSTICS and in the fault's words, its variable parts named as the page names them.
TEST(Messages, EachFaultStandsInTheManPage) {
  const std::string name = "\\fIname\\fP";
  const std::string malformed = "malformed XML declaration:";
  const std::string endsInside = "the document ends ";
  // Each case pairs a fault with the pieces of text that both the page and the fault's words must
  // contain. Pieces are used because the page may word a variable part in another way: the faults
  // of the XML declaration, for example, are held only to their common beginning.
  const struct {
    Fault fault;
    std::vector<std::string> pageWords;
  } cases[] = {
      {{.kind = FaultKind::EmptyFile}, {"the file is empty (0 bytes)"}},
      {{.kind = FaultKind::WideFile, .seen = "UTF-16"}, {"the file is UTF-16: only UTF-8 is read"}},
      {{.kind = FaultKind::WideFile, .seen = "UTF-32"}, {"the file is UTF-32: only UTF-8 is read"}},
      {{.kind = FaultKind::BinaryData}, {"binary data, not text"}},
      {{.kind = FaultKind::NoMarkup},
       {"not XML: the file is text without any markup, so it has no root element"}},
      {{.kind = FaultKind::NoRoot}, {"no root element"}},
      {{.kind = FaultKind::DeclarationNotFirst},
       {"an XML declaration may stand only at the start of the file"}},
      {{.kind = FaultKind::UnsupportedVersion, .seen = "1.1"}, {"unsupported XML version"}},
      {{.kind = FaultKind::UnsupportedEncoding, .seen = "\\fIencoding\\fP"},
       {"unsupported encoding \"\\fIencoding\\fP\": only UTF-8 is read"}},
      {{.kind = FaultKind::OtherNameOfUtf8, .seen = "utf8"},
       {"unsupported encoding name", "encoding=\"UTF-8\""}},
      {{.kind = FaultKind::NameOfAscii, .seen = "ASCII"},
       {"unsupported encoding name", "encoding=\"UTF-8\""}},
      {{.kind = FaultKind::WideEncodingDeclared, .seen = "UTF-16"},
       {"the declaration names encoding", ", but the file's bytes are not"}},
      {{.kind = FaultKind::UnknownPart, .seen = "lang"}, {malformed}},
      {{.kind = FaultKind::VersionNotFirst}, {malformed}},
      {{.kind = FaultKind::PartTwice}, {malformed}},
      {{.kind = FaultKind::PartOutOfOrder}, {malformed}},
      {{.kind = FaultKind::NoSpaceBeforePart}, {malformed}},
      {{.kind = FaultKind::NotAnEncodingName, .seen = "8"}, {malformed}},
      {{.kind = FaultKind::StandaloneValue, .seen = "Yes"}, {malformed}},
      {{.kind = FaultKind::UnexpectedCharacter, .byte = '>'}, {malformed}},
      {{.kind = FaultKind::NoVersion}, {malformed}},
      {{.kind = FaultKind::NoEquals}, {malformed}},
      {{.kind = FaultKind::UnquotedValue}, {malformed}},
      {{.kind = FaultKind::UnclosedValue}, {malformed}},
      {{.kind = FaultKind::UnclosedDeclaration}, {malformed}},
      {{.kind = FaultKind::WrongRoot, .seen = name},
       {"root element is <" + name + ">, expected <martif>"}},
      {{.kind = FaultKind::MismatchedEndTag, .seen = "\\fIfound\\fP", .expected = "\\fIopen\\fP"},
       {"mismatched end tag </\\fIfound\\fP>: expected </\\fIopen\\fP>"}},
      {{.kind = FaultKind::EndsEarly, .expected = name},
       {"the document ends before the end tag </" + name + ">"}},
      {{.kind = FaultKind::EndsEarly}, {endsInside, "before the root element closes"}},
      {{.kind = FaultKind::InvalidUtf8}, {"invalid UTF-8 byte sequence: the file must be UTF-8"}},
      {{.kind = FaultKind::NotWellFormed}, {"not well-formed:"}},
      {{.kind = FaultKind::UnfinishedMarkup}, {endsInside, "inside unfinished markup"}},
      {{.kind = FaultKind::PartialCharacter}, {endsInside, "in the middle of a character"}},
      {{.kind = FaultKind::UnfinishedCdata}, {endsInside, "inside a CDATA section"}},
      {{.kind = FaultKind::UndefinedEntity, .seen = name, .declared = true},
       {"entity &" + name + "; is declared in the DOCTYPE, which is not read"}},
      {{.kind = FaultKind::UndefinedEntity, .seen = name},
       {"undefined entity &" + name + ";, not one of XML's five"}},
      {{.kind = FaultKind::ForbiddenCharacterRef},
       {"character reference to a character that XML does not allow"}},
      {{.kind = FaultKind::DuplicateAttribute}, {"duplicate attribute"}},
      {{.kind = FaultKind::DeclarationInDocument},
       {"an XML declaration may stand only at the start of the file"}},
      {{.kind = FaultKind::OtherExpatError, .expatWords = "syntax error"}, {"not well-formed:"}},
  };
  const std::string page = manPage();
  ASSERT_FALSE(page.empty()) << MAN_PAGE;
  // One flag for each kind of fault, indexed by its value. The size relies on OtherExpatError
  // being the last kind: one added after it would be written out of bounds.
  std::vector<bool> covered(static_cast<size_t>(FaultKind::OtherExpatError) + 1);
  for (const auto& c : cases) {
    covered[static_cast<size_t>(c.fault.kind)] = true;
    // The words come from the same function that the messages use, so each piece ties the page to
    // what the program really says.
    const std::string words = faultWords(c.fault);
    for (const std::string& part : c.pageWords) {
      EXPECT_NE(page.find(part), std::string::npos) << part;
      EXPECT_NE(words.find(part), std::string::npos) << words << "\n  lacks " << part;
    }
  }
  // A kind without a case fails here, so a new kind cannot be added without being checked against
  // the page. The count starts at 1, so the kind of value 0 needs no case.
  for (size_t kind = 1; kind < covered.size(); ++kind)
    EXPECT_TRUE(covered[kind]) << "fault kind " << kind << " has no line in the man page's test";
  // The advice after an undefined entity, as the page shows it.
  EXPECT_NE(page.find(insteadOf("nbsp")), std::string::npos) << insteadOf("nbsp");
}

} // namespace

// The saved name drops the last extension only, so "v2.xml" keeps "v2", while ".tbx" is kept whole
// and an empty name leaves no space in front. What sets the content apart goes into one pair of
// brackets in a fixed order: languages, terms in tig, choice of term, definitions, notes, rows,
// sorted, partial. A language left empty is "mixed" if the other is given, and neither is named if
// both are empty. The rows are named only when fewer are saved than there are, as in "2 of 5
// rows".
TEST(PageWords, CountsAndTheSavedName) {
  for (const auto& [n, words] : std::vector<std::pair<std::uint64_t, std::string>>{
           {0, "0"}, {999, "999"}, {1000, "1,000"}, {41924, "41,924"}, {1000000, "1,000,000"}})
    EXPECT_EQ(countInWords(n), words);
  // One row takes the singular; larger counts are grouped by thousands as well.
  EXPECT_EQ(rowsInWords(1), "1 row");
  EXPECT_EQ(rowsInWords(12345), "12,345 rows");
  for (const auto& [input, partial, name] : std::vector<std::tuple<std::string, bool, std::string>>{
           {"terms.tbx", false, "terms glossary.txt"},
           {"terms.tbx", true, "terms glossary (partial).txt"},
           {"Glossar Ä (2024).v2.xml", false, "Glossar Ä (2024).v2 glossary.txt"},
           {".tbx", false, ".tbx glossary.txt"},
           {"", true, "glossary (partial).txt"}})
    EXPECT_EQ(glossaryFileName(input, partial), name) << input;
  // Without a search text or a filter the number shown, 3 here, does not appear: the words tell of
  // all the rows.
  EXPECT_EQ(rowsShownInWords(3, 41924, "", false), "All 41,924 rows");
  // The verb follows the number of rows found, not the total: 1 holds, 12 hold. The flag after the
  // search text adds "so far".
  EXPECT_EQ(rowsShownInWords(1, 41924, "konto", false), "1 of 41,924 rows holds “konto”");
  EXPECT_EQ(rowsShownInWords(12, 41924, "k", true), "12 of 41,924 rows hold “k” so far");
  // The last flag keeps only rows with both terms. It changes the words even when the search text
  // is empty, and is joined to the search when there is one.
  EXPECT_EQ(rowsShownInWords(30, 41924, "", false, true),
            "30 of 41,924 rows have a source and a target term");
  EXPECT_EQ(rowsShownInWords(1, 41924, "k", false, true),
            "1 of 41,924 rows holds “k” and has both terms");
  // What a glossary saved by the page holds beyond the program's rows.
  for (const auto& [content, partial, name] :
       std::vector<std::tuple<GlossaryContent, bool, std::string>>{
           {{"", "", false, 5, 5}, false, "terms glossary.txt"},
           {{"fr", "en", false, 5, 5}, false, "terms glossary (fr-en).txt"},
           {{"", "en", true, 5, 5}, true, "terms glossary (mixed-en, terms in tig, partial).txt"},
           {{"", "", false, 1, 41924}, false, "terms glossary (1 of 41,924 rows).txt"},
           {{"", "", false, 5, 5, true}, false, "terms glossary (sorted).txt"},
           {{"", "", false, 5, 5, false, TermChoice::First},
            false,
            "terms glossary (first terms).txt"},
           {{"de", "", true, 2, 5, true, TermChoice::Preferred, true, "partOfSpeech"},
            true,
            "terms glossary (de-mixed, terms in tig, preferred terms, definitions from "
            "elsewhere, partOfSpeech notes, 2 of 5 rows, sorted, partial).txt"}})
    EXPECT_EQ(glossaryFileName("terms.tbx", partial, content), name);
}

// The page's words for an empty file name no rewrite's copy, which the page never makes.
TEST(PageWords, AnEmptyFileWithoutTheProgramsRewrites) {
  FileNames names;
  names.input = "terms.tbx";
  // This switch is what the test is about: with it off, the advice for an empty file must leave
  // out the copies that a rewrite makes.
  names.advisesRewrites = false;
  // No encoding is passed, as the cause is an empty file and not its encoding.
  const std::string words = nextStep(names, LikelyCause::Empty, {}, SystemKind::Browser);
  EXPECT_EQ(words.find("README"), std::string::npos) << words;
  EXPECT_EQ(words.find(".old."), std::string::npos) << words;
  EXPECT_NE(words.find("take the term base again"), std::string::npos) << words;
}
