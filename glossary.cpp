/*
 * Writes term entries as tab-separated rows, one per entry, and words a warning for when none has
 * a term. Rows gather in Pending and go to the file about 1 MiB at a time. Call createGlossary
 * first, writeRow for each entry, flushGlossary for the remainder, then closeGlossary, which drops
 * rows still pending.
 */
#include "glossary.hpp"

#include <algorithm>
#include <new>

namespace {

constexpr size_t flushAt = size_t{1} << 20;

// An entry with fewer than two language sets reads the missing ones as empty, so every
// entry gives exactly one row.
const LangSet& langSetAt(const TermEntry& entry, size_t index) {
  // Static because callers get a reference to it, which must outlive the call.
  static const LangSet empty;
  return index < entry.LangSets.size() ? entry.LangSets[index] : empty;
}

} // namespace

// Fields go out as they stand, without quoting: a tab or line end inside one splits the row.
void appendRow(std::string& out, const TermEntry& entry) {
  const LangSet& source = langSetAt(entry, 0);
  const LangSet& target = langSetAt(entry, 1);
  const TermGrp& sourceGroup = source.Ntg.TermGroup;
  out += sourceGroup.Term;
  out += '\t';
  out += sourceGroup.TermNote;
  out += '\t';
  out += source.DGrp.Description;
  out += '\t';
  out += target.Ntg.TermGroup.Term;
  out += '\n';
}

FileOutcome createGlossary(const char* path, GlossaryFile& file) {
  if (const int error = createFile(path, file.File))
    return {error};
  file.Pending.reserve(flushAt + 4096);
  return {};
}

FileOutcome writeRow(GlossaryFile& file, const TermEntry& entry) {
  try {
    appendRow(file.Pending, entry);
  } catch (const std::bad_alloc&) {
    return {outOfMemoryError()};
  }
  if (file.Pending.size() < flushAt)
    return {};
  return flushGlossary(file);
}

FileOutcome flushGlossary(GlossaryFile& file) {
  const FileOutcome written = {writeFile(file.File, file.Pending)};
  // Cleared even when the write failed, so those rows are not tried again.
  file.Pending.clear();
  return written;
}

FileOutcome closeGlossary(GlossaryFile& file) {
  file.Pending.clear();
  return {closeFile(file.File)};
}

std::string termlessWarning(const Martif& martif, std::string_view input) {
  const std::vector<TermEntry>& entries = martif.MartifText.MartifBody.TermEntries;
  const bool someTerm = std::any_of(entries.begin(), entries.end(), [](const TermEntry& entry) {
    return !langSetAt(entry, 0).Ntg.TermGroup.Term.empty() ||
           !langSetAt(entry, 1).Ntg.TermGroup.Term.empty();
  });
  // An empty result means no warning: one term in either of the first two language sets of any
  // entry is enough, and so is having no entries.
  if (entries.empty() || someTerm)
    return {};
  std::string warning(input);
  warning += entries.size() == 1
                 ? ": the one term entry has no term"
                 : ": none of the " + std::to_string(entries.size()) + " term entries has a term";
  warning += " at langSet/ntig/termGrp/term; terms in <tig> are not read, so no row of out.txt "
             "has a source or target term";
  return warning;
}
