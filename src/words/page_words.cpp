/*
 * Composes the page's texts around a conversion: labels, summaries, the table's caption, failures
 * and the name of the file to save. Each function builds its text from its arguments alone, with
 * counts and sizes worded by the helpers of numbers. The file name is the most involved: it
 * collects what sets the glossary apart into one parenthesized list.
 */
#include "words/page_words.hpp"

#include "words/numbers.hpp"

namespace tbx2glossary {

std::string readingLabel(std::string_view input) { return "Reading " + std::string(input); }

std::string glossaryFileName(std::string_view input, bool partial) {
  // Default content has no languages and equal counts, so only "partial" can appear in the list.
  return glossaryFileName(input, partial, GlossaryContent{});
}

std::string glossaryFileName(std::string_view input, bool partial, const GlossaryContent& content) {
  // The name without its extension; a name that is one (".tbx") or has none stays whole.
  const std::size_t dot = input.rfind('.');
  if (dot != std::string_view::npos && dot > 0)
    input = input.substr(0, dot);
  std::string name(input);
  // An empty input gives plain "glossary", without a leading space.
  name += name.empty() ? "glossary" : " glossary";
  std::string held;
  // The first part opens the parenthesis and later ones follow a comma; it is closed once, after
  // the last part, and only if a part was added.
  const auto add = [&held](const std::string& part) {
    held += held.empty() ? " (" : ", ";
    held += part;
  };
  // One chosen language is enough to show the pair, with "mixed" for the other side: source fr
  // without a target gives "fr-mixed".
  if (!content.source.empty() || !content.target.empty())
    add((content.source.empty() ? std::string("mixed") : std::string(content.source)) + "-" +
        (content.target.empty() ? std::string("mixed") : std::string(content.target)));
  if (content.termsInTig)
    add("terms in tig");
  // TermChoice::Last is the default and adds nothing to the name.
  if (content.term == TermChoice::First)
    add("first terms");
  else if (content.term == TermChoice::Preferred)
    add("preferred terms");
  if (content.definitionElsewhere)
    add("definitions from elsewhere");
  if (!content.noteType.empty())
    add(std::string(content.noteType) + " notes");
  if (content.shown != content.all)
    add(countInWords(content.shown) + " of " + rowsInWords(content.all));
  if (content.sorted)
    add("sorted");
  if (partial)
    add("partial");
  name += held.empty() ? held : held + ")";
  name += ".txt";
  return name;
}

std::string saveLabel(std::string_view fileName) { return "Save " + std::string(fileName); }

std::string saveNote(bool partial, std::uint64_t rows, std::uint64_t bytes) {
  if (partial)
    return "Partial: the " + rowsInWords(rows) + " read before the failure, " + sizeInWords(bytes) +
           ".";
  return rowsInWords(rows) + ", " + sizeInWords(bytes) + ".";
}

std::string convertedSummary(std::string_view input, std::uint64_t rows, std::uint64_t warnings) {
  std::string summary = "Converted " + std::string(input) + ": " + rowsInWords(rows);
  summary += warnings > 0 ? ", with " + warningsInWords(warnings) + ":" : ".";
  return summary;
}

std::string partialSummary(std::string_view input, std::uint64_t rows) {
  return "The conversion of " + std::string(input) + " failed; the " + rowsInWords(rows) +
         " before the failure can be saved as a partial glossary:";
}

std::string failedSummary(std::string_view input) {
  return "The conversion of " + std::string(input) + " failed; there is no glossary to save:";
}

std::string rowsShownInWords(std::uint64_t shown, std::uint64_t all, std::string_view search,
                             bool counting, bool bothTerms) {
  // The verb agrees with shown, not all: "1 of 5 rows holds". While counting goes on it stays
  // plural, as the count may still grow.
  const bool one = shown == 1 && !counting;
  if (search.empty() && bothTerms)
    return countInWords(shown) + " of " + rowsInWords(all) + (one ? " has" : " have") +
           " a source and a target term";
  // With no search and no filter shown is not used, and a single row is worded apart to avoid "All
  // 1 row".
  if (search.empty())
    return all == 1 ? "The 1 row" : "All " + rowsInWords(all);
  std::string words = countInWords(shown) + " of " + rowsInWords(all);
  words += one ? " holds “" : " hold “";
  words += search;
  words += "”";
  if (bothTerms)
    words += one ? " and has both terms" : " and have both terms";
  // Reached only with a search, since the branches without one have returned.
  if (counting)
    words += " so far";
  return words;
}

std::string unreadableFailure(std::string_view input, std::string_view reason) {
  return std::string(input) + " could not be read (" + std::string(reason) +
         "): choose it again; if it is being written or copied, wait until that is done.";
}

std::string stoppedFailure(std::string_view input, std::string_view reason) {
  return "The conversion of " + std::string(input) + " stopped unexpectedly (" +
         std::string(reason) +
         "): reload the page and choose the file again, or convert it with the tbx2glossary "
         "program.";
}

} // namespace tbx2glossary
