#include "reading/outcome/messages.hpp"

#include <cstdio>
#include <iterator>

namespace {

std::string named(std::string_view text) { return std::string(text); }

// "open out.txt: Permission denied"
std::string stepOn(std::string_view step, std::string_view name, std::string_view reason) {
  std::string message(step);
  message += ' ';
  message += name;
  message += ": ";
  message += reason;
  return message;
}

// "the 12 rows", "the 1 row", in the words of a count of rows.
std::string rowsInWords(std::uint64_t rows) {
  return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

} // namespace

std::string inputOpenFailure(const FileNames& names, const FileFailure& failure,
                             std::string_view directory) {
  const std::string input = named(names.input);
  switch (failure.problem) {
  case FileProblem::NotFound: {
    // The name is fixed and the file is looked for in the working directory, which a person
    // typing a file name of their own does not expect.
    std::string message = stepOn("open", input, failure.reason);
    message += " (the term base is read from " + input + " in the working directory";
    if (!directory.empty()) {
      message += ' ';
      message += directory;
    }
    message += "; a file name given on the command line is not read: copy or rename the term "
               "base to " +
               input + ")";
    return message;
  }
  case FileProblem::Folder:
    // The system's words for it may be those of a refused access (Windows): they are left out.
    return "open " + input +
           ": this is a folder, not a file: rename or move the folder, and put the term base in "
           "its place as a file of that name";
  case FileProblem::AccessDenied:
    return stepOn("open", input, failure.reason) +
           ": this user may not read the file: check its permissions (" + failure.permissions +
           "), or copy the term base to a folder of your own and run there";
  case FileProblem::InUse:
    return stepOn("open", input, failure.reason) +
           ": another program holds the file open: close it there and run again";
  default:
    return stepOn("open", input, failure.reason);
  }
}

std::string inputReadFailure(const FileNames& names, const FileFailure& failure) {
  std::string message = stepOn("read", names.input, failure.reason);
  if (failure.problem == FileProblem::OutOfMemory)
    return message + ": the term base does not fit in memory: close other programs, or convert "
                     "on a machine with more memory";
  return message +
         ": the file could not be read to its end (a failing disk, or a network share "
         "that went away): copy it to a local disk and run again; " +
         named(names.output) + " is left as it was";
}

std::string glossaryFailure(const FileNames& names, GlossaryStep step, const FileFailure& failure) {
  const std::string output = named(names.output);
  const std::string kept = "the previous " + output + ", if any, is kept";
  if (step == GlossaryStep::Create) {
    switch (failure.problem) {
    case FileProblem::Folder:
      return "open " + output + ": this is a folder, not a file: rename or move the folder " +
             output + ", then run again";
    case FileProblem::AccessDenied:
      return stepOn("open", output, failure.reason) + ": " + kept + "; check that " + output +
             " is not read-only and that you may write in its folder (" + failure.permissions +
             "), or run in a folder of your own";
    case FileProblem::InUse:
      return stepOn("open", output, failure.reason) + ": " + kept +
             "; another program holds it open (a spreadsheet?): close it there and run again";
    case FileProblem::DiskFull:
      return stepOn("open", output, failure.reason) + ": " + kept +
             "; the disk is full: free some space and run again";
    default:
      return stepOn("open", output, failure.reason) + ": " + kept;
    }
  }
  if (step == GlossaryStep::Write) {
    const std::string message = stepOn("write", output, failure.reason) + ": " + output +
                                " holds only the rows written before this failure";
    if (failure.problem == FileProblem::DiskFull)
      return message + "; the disk is full: free some space and run again";
    if (failure.problem == FileProblem::OutOfMemory)
      return message + "; close other programs and run again";
    return message + "; run again";
  }
  return stepOn("close", output, failure.reason) + ": " + output +
         " may lack its last rows; check that the disk has room and run again";
}

RowsKept rowsKept(std::uint64_t rows, const EntryFacts& facts) {
  return {rows, rows + facts.lineBreaks};
}

std::string rowsBeforeFailure(const FileNames& names, RowsKept kept) {
  const std::string output = named(names.output);
  if (kept.rows == 0)
    return output + " is now empty: no term entry ends before this point";
  std::string words = output + " now holds only the " + rowsInWords(kept.rows) + " of the term " +
                      (kept.rows == 1 ? "entry" : "entries") + " before this point";
  // A line count of the file would say otherwise: say why.
  if (kept.lines != kept.rows)
    words += " (" + std::to_string(kept.lines) +
             " lines: line breaks inside fields spread rows over several lines)";
  return words;
}

std::string causeAndNextStep(const FileNames& names, const ReadOutcome& read,
                             ConversionAdvice advice) {
  switch (read.cause) {
  case LikelyCause::BrokenMarkup:
    return "mend the term base there, or export it again";
  case LikelyCause::LegacyEncoding:
    return "the file was probably saved in a legacy encoding such as Windows-1252: " +
           conversionWords(advice, "WINDOWS-1252", names.input);
  case LikelyCause::Encoding:
    return conversionWords(advice, read.encoding, names.input);
  case LikelyCause::CutShort:
    return "the file may be incomplete (a download or a copy cut short): get it again";
  case LikelyCause::Empty:
    return "expected a term base with root element <martif>; a copy or a download that did not "
           "finish, or a rewrite whose output went into the file it read, leaves a file "
           "empty: take the term base again from where it came (a rewrite as this program and "
           "its README advise keeps the original as " +
           rewriteNames(names.input).original + ")";
  default:
    return {};
  }
}

std::string readFailure(const FileNames& names, const ReadOutcome& read, RowsKept kept,
                        ConversionAdvice advice) {
  std::string message = named(names.input) + ":" + std::to_string(read.line) + ":" +
                        std::to_string(read.column) + ": " + read.message;
  if (read.rootRead)
    message += "; " + rowsBeforeFailure(names, kept);
  if (const std::string next = causeAndNextStep(names, read, advice); !next.empty())
    message += "; " + next;
  return message;
}

std::string outOfMemoryWhileReading(std::uint64_t inputSize) {
  return "out of memory while reading a term base of " + sizeInWords(inputSize) +
         ": close other programs, or convert on a machine with more memory";
}

std::string outOfMemoryWhileConverting(const FileNames& names) {
  return "out of memory while converting " + named(names.input) +
         ": close other programs, or convert on a machine with more memory";
}

std::string standardOutputFailure(std::string_view reason) {
  return stepOn("write", "standard output", reason);
}

std::string argumentsNotice(const FileNames& names) {
  return "command-line arguments are not read: the program converts " + named(names.input) +
         " in the working directory to " + named(names.output) + ", as it does without them";
}

namespace {

// A warning about the entries of tally: "the term entry at line 7" then one, or "3 of the 10
// term entries, the first at line 7," then many.
std::string entryWarning(std::string_view input, const EntryTally& tally, std::uint64_t entries,
                         const std::string& one, const std::string& many) {
  std::string warning(input);
  if (tally.count == 1) {
    warning += ": the term entry at line " + std::to_string(tally.firstLine) + " ";
    warning += one;
  } else {
    warning += ": " + std::to_string(tally.count) + " of the " + std::to_string(entries) +
               " term entries, the first at line " + std::to_string(tally.firstLine) + ", ";
    warning += many;
  }
  return warning;
}

} // namespace

std::vector<std::string> glossaryWarnings(const EntryFacts& facts, const FileNames& names) {
  const std::string output = named(names.output);
  // Where the README shows how to get terms kept in <tig> read as they are.
  const std::string tigRewrite =
      "; \"Terms in <tig>\" in the README shows a one-line rewrite that has them read";
  std::vector<std::string> warnings;
  if (facts.splitRow.count != 0)
    warnings.push_back(
        entryWarning(names.input, facts.splitRow, facts.entries,
                     "has a line break or a tab inside a field of its row, so in " + output +
                         " that row spans several lines or has more than four fields",
                     "have a line break or a tab inside a field of their rows, so in " + output +
                         " those rows span several lines or have more than four fields"));
  if (facts.entries != 0 && facts.termless.count == facts.entries) {
    std::string warning(names.input);
    warning += facts.entries == 1
                   ? ": the one term entry has no term"
                   : ": none of the " + std::to_string(facts.entries) + " term entries has a term";
    warning += " at langSet/ntig/termGrp/term; terms in <tig> are not read, so no row of " +
               output + " has a source or target term" + tigRewrite;
    warnings.push_back(std::move(warning));
  } else if (facts.termInTig.count != 0) {
    warnings.push_back(entryWarning(
        names.input, facts.termInTig, facts.entries,
        "holds its source or target term in <tig> rather than at langSet/ntig/termGrp/term; terms "
        "in <tig> are not read, so its row of " +
            output + " lacks that term" + tigRewrite,
        "hold their source or target terms in <tig> rather than at langSet/ntig/termGrp/term; "
        "terms in <tig> are not read, so their rows of " +
            output + " lack those terms" + tigRewrite));
  }
  if (facts.fewLangSets.count != 0)
    warnings.push_back(entryWarning(
        names.input, facts.fewLangSets, facts.entries,
        "has fewer than two language sets, so its row of " + output + " has no target term",
        "have fewer than two language sets, so their rows of " + output + " have no target term"));
  return warnings;
}

std::string conversionWords(ConversionAdvice advice, std::string_view encoding,
                            std::string_view file) {
  if (advice) {
    const RewriteNames rewrite = rewriteNames(file);
    return advice(encoding, file, rewrite.written, rewrite.original);
  }
  return "open it in a text editor, save it with the encoding UTF-8 and change its declaration, "
         "if any, to encoding=\"UTF-8\"";
}

RewriteNames rewriteNames(std::string_view file) {
  // "terms.tbx" gives "terms.new.tbx" and "terms.old.tbx", which keep the extension that
  // opens the file; a name without ".tbx" gets ".new" and ".old".
  std::string_view stem = file;
  std::string_view extension;
  if (file.size() > 4 && file.substr(file.size() - 4) == ".tbx") {
    stem.remove_suffix(4);
    extension = ".tbx";
  }
  return {std::string(stem) + ".new" + std::string(extension),
          std::string(stem) + ".old" + std::string(extension)};
}

std::string sizeInWords(std::uint64_t size) {
  if (size < 1000)
    return std::to_string(size) + " bytes";
  const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(size) / 1000;
  size_t unit = 0;
  for (; value >= 999.5 && unit + 1 < std::size(units); ++unit)
    value /= 1000;
  char text[32];
  std::snprintf(text, sizeof text, value < 9.95 ? "%.1f %s" : "%.0f %s", value, units[unit]);
  return text;
}
