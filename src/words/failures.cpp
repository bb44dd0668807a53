/*
 * Composes the messages for a run that fails and returns them as strings, leaving it to the caller
 * to show them. Failures on a file are chosen by their FileProblem, and most begin with the step,
 * the file's name and the system's reason as stepOn joins them. A document that cannot be read
 * goes through readFailure, which joins the position, the fault, what the glossary holds and the
 * advice of nextStep. The counts it needs come from rowsKept, which the caller turns to first.
 */
#include "words/failures.hpp"

#include "reading/outcome/outcome.hpp"
#include "termbase/entry_facts.hpp"
#include "words/fault_words.hpp"
#include "words/next_step.hpp"
#include "words/numbers.hpp"

namespace tbx2glossary {

using namespace detail;

namespace {

// Makes a std::string of a view, since operator+ cannot join a string literal and a string_view.
std::string named(std::string_view text) { return std::string(text); }

// "open out.txt: Permission denied"
std::string stepOn(std::string_view step, std::string_view name, std::string_view reason) {
  // Built with +=, which takes a string_view directly. An empty reason would leave the message
  // ending in a colon and a space.
  std::string message(step);
  message += ' ';
  message += name;
  message += ": ";
  message += reason;
  return message;
}

} // namespace

// Only the NotFound message uses directory; the other branches ignore it.
std::string inputOpenFailure(const FileNames& names, const FileFailure& failure,
                             std::string_view directory) {
  const std::string input = named(names.input);
  switch (failure.problem) {
  case FileProblem::NotFound: {
    // The name is fixed and the file is looked for in the working directory, which a person
    // typing a file name of their own does not expect.
    std::string message = stepOn("open", input, failure.reason);
    message += " (the term base is read from " + input + " in the working directory";
    // Without a directory the sentence still reads on: "in the working directory; a file name
    // given...".
    if (!directory.empty()) {
      message += ' ';
      message += directory;
    }
    // This closes the parenthesis opened above, so the two pieces have to be changed together.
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
  // The permissions text goes between parentheses as it is, so the caller has to fill it for this
  // problem or they stay empty.
  case FileProblem::AccessDenied:
    return stepOn("open", input, failure.reason) +
           ": this user may not read the file: check its permissions (" + failure.permissions +
           "), or copy the term base to a folder of your own and run there";
  case FileProblem::InUse:
    return stepOn("open", input, failure.reason) +
           ": another program holds the file open: close it there and run again";
  // Problems with no advice of their own here, DiskFull and OutOfMemory among them, give just the
  // step and the reason.
  default:
    return stepOn("open", input, failure.reason);
  }
}

// Only OutOfMemory is told apart; every other problem gets the advice about a failing disk or
// share, with the assurance that the output is untouched.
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

// Create and Write return from within their own blocks, so the last statement serves Close alone.
// previousKept matters for Write and Close; Create ignores it.
std::string glossaryFailure(const FileNames& names, GlossaryStep step, const FileFailure& failure,
                            bool previousKept) {
  const std::string output = named(names.output);
  // "If any" is needed because nothing passed in tells whether an earlier glossary existed.
  const std::string kept = "the previous " + output + ", if any, is kept";
  if (step == GlossaryStep::Create) {
    switch (failure.problem) {
    // The system's reason is left out here, as it is for an input that is a folder.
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
    // Without previousKept the rows went straight into the output, so the message must warn that
    // the file is partial instead of promising the earlier one.
    const std::string message =
        stepOn("write", output, failure.reason) + ": " +
        (previousKept ? kept : output + " holds only the rows written before this failure");
    if (failure.problem == FileProblem::DiskFull)
      return message + "; the disk is full: free some space and run again";
    if (failure.problem == FileProblem::OutOfMemory)
      return message + "; close other programs and run again";
    return message + "; run again";
  }
  // A failed close can lose rows that earlier writes seemed to accept, hence "may lack its last
  // rows" when no previous glossary was kept.
  return stepOn("close", output, failure.reason) + ": " +
         (previousKept ? kept : output + " may lack its last rows") +
         "; check that the disk has room and run again";
}

// Each line break inside a field adds one line to the file: 3 rows with 2 such breaks give 3 rows
// and 5 lines.
RowsKept rowsKept(std::uint64_t rows, const EntryFacts& facts) {
  return {rows, rows + facts.lineBreaks};
}

std::string rowsBeforeFailure(const FileNames& names, RowsKept kept) {
  const std::string output = named(names.output);
  // Handled apart because the sentence below speaks of entries before this point, and here there
  // are none.
  if (kept.rows == 0)
    return output + " is now empty: no term entry ends before this point";
  std::string words = output + " now holds only the " + rowsInWords(kept.rows) + " of the term " +
                      (kept.rows == 1 ? "entry" : "entries") + " before this point";
  // A line count of the file would say otherwise: say why.
  if (kept.lines != kept.rows)
    words += " (" + countInWords(kept.lines) +
             " lines: line breaks inside fields spread rows over several lines)";
  return words;
}

// The order is fixed: place, fault, rows kept, next step, with "; " before each of the last two
// only when it is there.
std::string readFailure(const FileNames& names, const ReadOutcome& read, RowsKept kept,
                        SystemKind system) {
  std::string message = named(names.input) + ":" + std::to_string(read.line) + ":" +
                        std::to_string(read.column) + ": " + faultWords(read.fault);
  // If the root's start tag was not read, the message says nothing about the glossary, not even
  // that it is empty.
  if (read.rootRead)
    message += "; " + rowsBeforeFailure(names, kept);
  // nextStep returns an empty string for a cause without advice; the test keeps a loose "; " off
  // the end. fault.seen is passed as the encoding, which nextStep uses only for
  // LikelyCause::Encoding.
  if (const std::string next =
          nextStep(names, likelyCause(read.fault.kind), read.fault.seen, system);
      !next.empty())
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

// Standard output stands where a file name would: "write standard output: " and then the reason.
std::string standardOutputFailure(std::string_view reason) {
  return stepOn("write", "standard output", reason);
}

} // namespace tbx2glossary

namespace tbx2glossary::detail {

// The encoding counts only for LikelyCause::Encoding, and system only for the two causes that
// advise a conversion.
std::string nextStep(const FileNames& names, LikelyCause cause, std::string_view encoding,
                     SystemKind system) {
  switch (cause) {
  case LikelyCause::BrokenMarkup:
    return "mend the term base there, or export it again";
  // Invalid UTF-8 does not tell which encoding was meant, so a probable one is named and the
  // encoding argument is ignored.
  case LikelyCause::LegacyEncoding:
    return "the file was probably saved in a legacy encoding such as Windows-1252: " +
           conversionWords(system, "WINDOWS-1252", names.input);
  case LikelyCause::Encoding:
    return conversionWords(system, encoding, names.input);
  case LikelyCause::CutShort:
    return "the file may be incomplete (a download or a copy cut short): get it again";
  case LikelyCause::Empty:
    // A rewrite is mentioned only to users who were advised one; the others would look for a kept
    // original that they never made.
    if (!names.advisesRewrites)
      return "expected a term base with root element <martif>; a copy or a download that did "
             "not finish leaves a file empty: take the term base again from where it came";
    // The name comes from rewriteNames, as in the conversion advice, so both point to the same
    // file: "terms.tbx" is kept as "terms.old.tbx".
    return "expected a term base with root element <martif>; a copy or a download that did not "
           "finish, or a rewrite whose output went into the file it read, leaves a file "
           "empty: take the term base again from where it came (a rewrite as this program and "
           "its README advise keeps the original as " +
           rewriteNames(names.input).original + ")";
  // LikelyCause::None ends here, and the empty string tells readFailure to add nothing.
  default:
    return {};
  }
}

} // namespace tbx2glossary::detail
