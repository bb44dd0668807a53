// What a row leaves out of its entry, and the choices that take it: several terms in a language
// set (the last, the first, the preferred), definitions outside the row's descripGrp, termNotes
// of several types. Each fixture is read in one pass and every other way (expat alone, pieces
// down to a byte, on 1, 2 and 4 threads), which must give the same rows and facts.

#include "corpus.hpp"
#include "reading/reading.hpp"
#include "same_reading.hpp"
#include "termbase/glossary.hpp"
#include "words/warnings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

using Reading = RowsReading;

Reading readWith(const std::string& doc, const RowChoice& choice) {
  return readEveryWay(doc, choice);
}

std::string baseOf(const std::string& entries) { return termBaseOf(entries); }

std::string entry(const std::string& inside) { return "<termEntry>" + inside + "</termEntry>\n"; }

std::string set(const std::string& lang, const std::string& inside) {
  return "<langSet xml:lang=\"" + lang + "\">" + inside + "</langSet>";
}

std::string note(const std::string& type, const std::string& text) {
  return "<termNote type=\"" + type + "\">" + text + "</termNote>";
}

std::string status(const std::string& value) {
  return note("administrativeStatus", value + "Term-admn-sts");
}

// An ntig of term, its termGrp holding notes after the term.
std::string term(const std::string& text, const std::string& notes = "") {
  return "<ntig><termGrp><term>" + text + "</term>" + notes + "</termGrp></ntig>";
}

std::string definition(const std::string& text, const std::string& type = "definition") {
  return "<descrip type=\"" + type + "\">" + text + "</descrip>";
}

RowChoice choose(TermChoice term, bool definitions = false, const std::string& noteType = "",
                 bool tig = false) {
  RowChoice choice;
  choice.term = term;
  choice.definitionElsewhere = definitions;
  choice.noteType = noteType;
  choice.termsInTig = tig;
  return choice;
}

const std::string severalLast =
    "in.tbx: 2 of the 3 term entries, the first at line 5, have more than one term in their "
    "source or target language sets (synonyms, abbreviations, deprecated terms), so their rows "
    "of out.txt hold the last of them and leave the others out; check those rows against the "
    "term base, or convert it in the page tbx2glossary.html, which can take the first or the "
    "preferred term";

const std::string severalPreferred =
    "in.tbx: 2 of the 3 term entries, the first at line 5, have more than one term in their "
    "source or target language sets (synonyms, abbreviations, deprecated terms), so their rows "
    "of out.txt hold the preferred one (administrativeStatus preferredTerm-admn-sts) or, where "
    "none is, the first, as chosen, and leave the others out";

TEST(LeftOut, SeveralTermsInALanguageSet) {
  // A preferred and a deprecated term in each language, either first; one term each.
  const std::string doc = baseOf(
      entry(set("en", term("audible alert", status("preferred")) +
                          term("audible notification", status("deprecated"))) +
            set("da", term("h\xC3\xB8rbar alarm", status("preferred")) +
                          term("lydl\xC3\xB8s alarm", status("deprecated")))) +
      entry(set("en", term("tools")) + set("da", term("v\xC3\xA6rkt\xC3\xB8j"))) +
      entry(set("en", term("e-mail", status("deprecated")) + term("email", status("preferred"))) +
            set("da", term("e-mail"))));
  const struct {
    const char* name;
    RowChoice choice;
    const char* rows;
    std::vector<std::string> warnings;
  } cases[] = {
      {"the last, as the program",
       {},
       "audible notification\tdeprecatedTerm-admn-sts\t\tlydl\xC3\xB8s alarm\n"
       "tools\t\t\tv\xC3\xA6rkt\xC3\xB8j\n"
       "email\tpreferredTerm-admn-sts\t\te-mail\n",
       {severalLast}},
      {"the first",
       choose(TermChoice::First),
       "audible alert\tpreferredTerm-admn-sts\t\th\xC3\xB8rbar alarm\n"
       "tools\t\t\tv\xC3\xA6rkt\xC3\xB8j\n"
       "e-mail\tdeprecatedTerm-admn-sts\t\te-mail\n",
       {"in.tbx: 2 of the 3 term entries, the first at line 5, have more than one term in their "
        "source or target language sets (synonyms, abbreviations, deprecated terms), so their "
        "rows of out.txt hold the first of them, as chosen, and leave the others out"}},
      {"the preferred",
       choose(TermChoice::Preferred),
       "audible alert\tpreferredTerm-admn-sts\t\th\xC3\xB8rbar alarm\n"
       "tools\t\t\tv\xC3\xA6rkt\xC3\xB8j\n"
       "email\tpreferredTerm-admn-sts\t\te-mail\n",
       {severalPreferred}},
      // The status is read where the note column does not take it.
      {"the preferred, notes of another type",
       choose(TermChoice::Preferred, false, "partOfSpeech"),
       "audible alert\t\t\th\xC3\xB8rbar alarm\n"
       "tools\t\t\tv\xC3\xA6rkt\xC3\xB8j\n"
       "email\t\t\te-mail\n",
       {severalPreferred}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = readWith(doc, c.choice);
    EXPECT_EQ(r.rows, c.rows);
    EXPECT_EQ(glossaryWarnings(r.facts, {"in.tbx", "out.txt"}, c.choice), c.warnings);
  }
}

// Terms are counted where a term is read, in the sets a row takes its terms from.
TEST(LeftOut, TermsCountedInTheRowsSets) {
  const std::string doc = baseOf(
      // Two terms in a third set, and in one termGrp; a second term in a <tig>.
      entry(set("en", term("a")) + set("da", term("b")) + set("de", term("c") + term("d"))) +
      entry(set("en", "<ntig><termGrp><term>e</term><term>f</term></termGrp></ntig>") +
            set("da", term("g") + "<tig><term>h</term><termNote>n</termNote></tig>")) +
      // A preferred term after a first that has none, in a <tig>; an empty first term.
      entry(set("en", term("i") + "<tig><term>j</term>" + status("preferred") + "</tig>") +
            set("da", "<ntig><termGrp><term/></termGrp></ntig>" + term("k"))));
  RowChoice german;
  german.sourceLanguage = "de";
  RowChoice germanFirst = german;
  germanFirst.term = TermChoice::First;
  const struct {
    const char* name;
    RowChoice choice;
    const char* rows;
    std::uint64_t several;
    std::uint64_t firstLine;
  } cases[] = {
      {"by position", {}, "a\t\t\tb\nf\t\t\tg\ni\t\t\tk\n", 2, 6},
      {"terms in <tig> read", choose(TermChoice::Last, false, "", true),
       "a\t\t\tb\nf\t\t\th\nj\tpreferredTerm-admn-sts\t\tk\n", 2, 6},
      // The first of a termGrp of two terms too.
      {"the first, <tig> read", choose(TermChoice::First, false, "", true),
       "a\t\t\tb\ne\t\t\tg\ni\t\t\tk\n", 2, 6},
      {"the preferred, <tig> read", choose(TermChoice::Preferred, false, "", true),
       "a\t\t\tb\ne\t\t\tg\nj\tpreferredTerm-admn-sts\t\tk\n", 2, 6},
      {"the source chosen by language", german, "d\t\t\tb\n\t\t\tg\n\t\t\tk\n", 2, 5},
      {"the first of the language chosen", germanFirst, "c\t\t\tb\n\t\t\tg\n\t\t\tk\n", 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = readWith(doc, c.choice);
    EXPECT_EQ(r.rows, c.rows);
    EXPECT_EQ(r.facts.severalTerms.count, c.several);
    EXPECT_EQ(r.facts.severalTerms.firstLine, c.firstLine);
  }
}

TEST(LeftOut, DefinitionsElsewhereInTheEntry) {
  const std::string doc = baseOf(
      // At the term entry, before the sets and after them (in a descripGrp).
      entry(definition("entry") + set("en", term("a")) + set("da", term("b"))) +
      entry(set("en", term("c")) + set("da", term("d")) + "<descripGrp>" + definition("group") +
            "</descripGrp>") +
      // In the set outside a descripGrp, which comes before the entry's.
      entry(definition("entry") + set("en", definition("set") + term("e"))) +
      entry(set("en", "<ntig><termGrp><term>f</term></termGrp>" + definition("ntig") + "</ntig>")) +
      entry(set("en", "<ntig><termGrp><term>g</term><descripGrp>" + definition("termGrp") +
                          "</descripGrp></termGrp></ntig>")) +
      // The row's own; of another type; in the target set; empty; the last with text.
      entry(definition("other") +
            set("en", "<descripGrp>" + definition("own") + "</descripGrp>" + term("h"))) +
      entry(definition("subject", "subjectField") + "<descrip type=\"definition\"/>" +
            set("en", term("i")) + set("da", definition("target") + term("j"))) +
      entry(definition("two\nlines") + definition("") + set("en", term("k"))));
  const Reading plain = readWith(doc, {});
  EXPECT_EQ(plain.rows, "a\t\t\tb\nc\t\t\td\ne\t\t\t\nf\t\t\t\ng\t\t\t\nh\t\town\t\ni\t\t\tj\n"
                        "k\t\t\t\n");
  EXPECT_EQ(
      glossaryWarnings(plain.facts, {"in.tbx", "out.txt"}).back(),
      std::string{"in.tbx: 6 of the 8 term entries, the first at line 5, have no definition at "
                  "langSet/descripGrp/descrip of their source language sets, where the rows' "
                  "definitions are read, but hold a descrip of type definition elsewhere (at the "
                  "term entry, or in the language set outside a descripGrp), so the definitions "
                  "of their rows of out.txt are empty; move those definitions into "
                  "langSet/descripGrp/descrip in the term base, or convert it in the page "
                  "tbx2glossary.html, which can take them"});
  const Reading chosen = readWith(doc, choose(TermChoice::Last, true));
  EXPECT_EQ(chosen.rows, "a\t\tentry\tb\nc\t\tgroup\td\ne\t\tset\t\nf\t\tntig\t\n"
                         "g\t\ttermGrp\t\nh\t\town\t\ni\t\t\tj\nk\t\ttwo\nlines\t\n");
  // The warnings tell of the rows as chosen: one now spans two lines.
  EXPECT_EQ(chosen.facts.definitionElsewhere.count, 0u);
  EXPECT_EQ(chosen.facts.splitRow.count, 1u);
  EXPECT_EQ(chosen.facts.splitRow.firstLine, 12u);
  // Under the source language chosen, the definitions of that set.
  RowChoice danish = choose(TermChoice::Last, true);
  danish.sourceLanguage = "da";
  EXPECT_EQ(readWith(doc, danish).rows, "b\t\tentry\tb\nd\t\tgroup\td\n\t\t\t\n\t\t\t\n\t\t\t\n"
                                        "\t\t\t\nj\t\ttarget\tj\n\t\t\t\n");
}

TEST(LeftOut, NotesOfSeveralTypes) {
  const std::string doc = baseOf(
      // A timestamp after the part of speech; a status before it.
      entry(set("en", term("a", note("partOfSpeech", "noun") + note("lastModifiedAt", "17"))) +
            set("da", term("b"))) +
      entry(set("en", term("c", note("partOfSpeech", "verb")))) +
      entry(set("en", term("d", status("preferred") + note("partOfSpeech", "noun")))) +
      // A termNote without a type is of none; the target's notes are not the column's.
      entry(set("en", term("e", "<termNote>x</termNote>" + note("partOfSpeech", "adj"))) +
            set("da", term("f", note("usage", "u") + note("partOfSpeech", "adj")))) +
      // Across the terms of a set.
      entry(set("en", term("g", note("partOfSpeech", "noun")) + term("h", status("admitted")))));
  const Reading plain = readWith(doc, {});
  EXPECT_EQ(plain.rows, "a\t17\t\tb\nc\tverb\t\t\nd\tnoun\t\t\ne\tadj\t\tf\n"
                        "h\tadmittedTerm-admn-sts\t\t\n");
  const std::vector<std::string> warnings = glossaryWarnings(plain.facts, {"in.tbx", "out.txt"});
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[2],
            "in.tbx: 3 of the 5 term entries, the first at line 5, hold termNotes of more than "
            "one type in their source language sets, so the notes of their rows of out.txt are "
            "the last of them, of whatever type: the termNotes of the source language sets are "
            "of 3 types (partOfSpeech, lastModifiedAt and administrativeStatus); convert the "
            "term base in the page tbx2glossary.html, which can take the termNotes of one type "
            "alone");
  std::vector<std::string> types;
  for (const LanguageCount& type : plain.facts.noteTypes.met)
    types.push_back(type.language + " " + std::to_string(type.count));
  EXPECT_EQ(types, (std::vector<std::string>{"partOfSpeech 5", "lastModifiedAt 1",
                                             "administrativeStatus 2"}));
  const Reading speech = readWith(doc, choose(TermChoice::Last, false, "partOfSpeech"));
  EXPECT_EQ(speech.rows, "a\tnoun\t\tb\nc\tverb\t\t\nd\tnoun\t\t\ne\tadj\t\tf\nh\tnoun\t\t\n");
  EXPECT_EQ(speech.facts.mixedNotes.count, 0u);
  const Reading first = readWith(doc, choose(TermChoice::First, false, "partOfSpeech"));
  EXPECT_EQ(first.rows, "a\tnoun\t\tb\nc\tverb\t\t\nd\tnoun\t\t\ne\tadj\t\tf\ng\tnoun\t\t\n");
  const Reading none = readWith(doc, choose(TermChoice::Last, false, "usage"));
  EXPECT_EQ(none.rows, "a\t\t\tb\nc\t\t\t\nd\t\t\t\ne\t\t\tf\nh\t\t\t\n");
  // Under the first term, the note is the last of that term's.
  const Reading firstAny = readWith(doc, choose(TermChoice::First));
  EXPECT_EQ(firstAny.rows, "a\t17\t\tb\nc\tverb\t\t\nd\tnoun\t\t\ne\tadj\t\tf\ng\tnoun\t\t\n");
  EXPECT_NE(glossaryWarnings(firstAny.facts, {"in.tbx", "out.txt"}, choose(TermChoice::First))
                .back()
                .find("are the last of the term taken, as chosen, of whatever type"),
            std::string::npos);
}

// After a failure part-way, the facts are those of the entries before it: an entry cut short
// counts for nothing, nor the types of its termNotes.
TEST(LeftOut, FactsOfTheEntriesBeforeAFailure) {
  const std::string whole =
      baseOf(entry(definition("d") + set("en", term("a") + term("b"))) +
             entry(set("en", term("c", note("partOfSpeech", "n") + note("x", "y"))) +
                   set("da", term("d") + term("e"))));
  const std::string cut = whole.substr(0, whole.find("<langSet xml:lang=\"da\""));
  for (const RowChoice& choice : {RowChoice{}, choose(TermChoice::First, true, "partOfSpeech")}) {
    Martif m;
    EntryFacts facts;
    ReadSettings settings;
    settings.facts = &facts;
    settings.choice = choice;
    const ReadOutcome outcome = readMartif(cut, m, settings);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(facts.entries, 1u);
    EXPECT_EQ(facts.severalTerms.count, 1u);
    EXPECT_EQ(facts.definitionElsewhere.count, choice.definitionElsewhere ? 0u : 1u);
    EXPECT_EQ(facts.mixedNotes.count, 0u);
    EXPECT_TRUE(facts.noteTypes.met.empty()) << dump(facts);
    expectSameInPieces(cut, dump(m), outcome, choice);
  }
}

std::vector<std::string> rowsOf(const std::string& rows) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < rows.size();) {
    // A row's fields may hold line ends: a row is three tabs and what follows up to an LF.
    std::size_t end = at;
    for (int tabs = 0; tabs < 3 && end != std::string::npos; ++tabs)
      end = rows.find('\t', end) + 1;
    end = rows.find('\n', end);
    out.push_back(rows.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string tally(const EntryTally& t) {
  return std::to_string(t.count) +
         (t.count != 0 ? " (line " + std::to_string(t.firstLine) + ")" : "");
}

// On each real term base, under each choice: the facts one pass finds, held to every other
// reading, and the rows a choice changes are those the warnings count. The figures go to
// standard output.
TEST(LeftOut, RealTermBases) {
  const std::vector<std::filesystem::path> bases = corpusTermBases(std::uintmax_t{8} << 20);
  if (bases.empty())
    GTEST_SKIP() << noCorpus;
  RowChoice tig;
  tig.termsInTig = true;
  const RowChoice choices[] = {choose(TermChoice::First),
                               choose(TermChoice::Preferred),
                               choose(TermChoice::Last, true),
                               choose(TermChoice::Last, false, "partOfSpeech"),
                               tig,
                               choose(TermChoice::First, false, "", true),
                               choose(TermChoice::Preferred, true, "", true)};
  for (const std::filesystem::path& path : bases) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path, std::ios::binary);
    const std::string doc{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Reading plain = readWith(doc, {});
    const Reading withTig = readWith(doc, tig);
    std::cout << path.filename().string() << ": " << plain.facts.entries
              << " entries; several terms " << tally(plain.facts.severalTerms)
              << ", with <tig> read " << tally(withTig.facts.severalTerms)
              << "; definition elsewhere " << tally(plain.facts.definitionElsewhere)
              << ", with <tig> read " << tally(withTig.facts.definitionElsewhere)
              << "; termNotes of several types " << tally(plain.facts.mixedNotes)
              << ", with <tig> read " << tally(withTig.facts.mixedNotes) << "\n";
    for (const RowChoice& choice : choices) {
      const Reading r = readWith(doc, choice);
      const Reading& base = choice.termsInTig ? withTig : plain;
      const std::vector<std::string> rows = rowsOf(r.rows);
      const std::vector<std::string> baseRows = rowsOf(base.rows);
      ASSERT_EQ(rows.size(), baseRows.size());
      std::size_t changed = 0;
      for (std::size_t i = 0; i < rows.size(); ++i)
        changed += rows[i] != baseRows[i];
      // A choice changes only rows that a warning counts; a definition from elsewhere, each.
      std::uint64_t counted = 0;
      if (choice.term != TermChoice::Last)
        counted += base.facts.severalTerms.count;
      // A type of note chosen changes the note of any row whose set holds another.
      if (!choice.noteType.empty())
        counted = base.facts.entries;
      if (choice.definitionElsewhere) {
        counted += base.facts.definitionElsewhere.count;
        EXPECT_EQ(r.facts.definitionElsewhere.count, 0u);
      }
      EXPECT_LE(changed, counted);
      if (choice.definitionElsewhere && choice.term == TermChoice::Last) {
        EXPECT_EQ(changed, base.facts.definitionElsewhere.count);
      }
      std::cout << "  " << (choice.termsInTig ? "<tig> read, " : "")
                << (choice.term == TermChoice::First       ? "first term"
                    : choice.term == TermChoice::Preferred ? "preferred term"
                                                           : "last term")
                << (choice.definitionElsewhere ? ", definitions from elsewhere" : "")
                << (choice.noteType.empty() ? "" : ", notes of type " + choice.noteType) << ": "
                << changed << " rows changed\n";
    }
  }
}

} // namespace
