#pragma once

// Every message a run gives, worded here once: the failures, the warnings after the rows and
// the notices. A front end (the console program, the page) says them as they come, so that
// each says exactly what the other does. What only the front end knows is passed in: the names
// of its files, the system's own description of an error and what that error means, the words
// for converting a file with what the system offers.

#include "termbase/row_choice.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How a reading ended (reading/outcome/outcome.hpp) and the facts of the entries it read
// (termbase/entry_facts.hpp): the failures of a reading and the warnings are worded from them.
// Only declared, so that a front end that says the other messages sees nothing of the reading.
struct ReadOutcome;
struct EntryFacts;

// What standard output shows when the run starts, and once the glossary is written.
inline constexpr std::string_view startNotice = "Converting...";
inline constexpr std::string_view doneNotice = "Converted...";

// How a person has terms kept in <tig> read: with the README's rewrite before the program
// runs, or in the page with its own choice.
inline constexpr std::string_view readmeTigAdvice =
    "\"Terms in <tig>\" in the README shows a one-line rewrite that has them read";
inline constexpr std::string_view pageTigAdvice =
    "the choice \"Read the terms in <tig> as well\" below has them read";

// What a person does where a row holds one of several terms, lacks a definition the entry
// holds, or holds a note of any type: the console program reads as it does, the page has its
// choices.
inline constexpr std::string_view programTermAdvice =
    "check those rows against the term base, or convert it in the page tbx2glossary.html, which "
    "can take the first or the preferred term";
inline constexpr std::string_view pageTermAdvice =
    "the choice \"Term of a language set\" below takes the first or the preferred one";
inline constexpr std::string_view programDefinitionAdvice =
    "move those definitions into langSet/descripGrp/descrip in the term base, or convert it in "
    "the page tbx2glossary.html, which can take them";
inline constexpr std::string_view pageDefinitionAdvice =
    "the choice \"Definition from elsewhere in the entry where the language set has none\" "
    "below takes them";
inline constexpr std::string_view programNoteAdvice =
    "convert the term base in the page tbx2glossary.html, which can take the termNotes of one "
    "type alone";
inline constexpr std::string_view pageNoteAdvice =
    "the choice \"Note column: termNotes of type\" below takes the termNotes of one type alone";

// The names the messages give the term base and the glossary, and the words of the front end
// for having terms in <tig> read and for its other choices of what the rows hold.
struct FileNames {
  std::string_view input = "MicrosoftTermCollection.tbx";
  std::string_view output = "out.txt";
  std::string_view tigAdvice = readmeTigAdvice;
  // Whether the front end advises rewrites that keep the original term base under a name of
  // its own (the program and its README do; the page rewrites nothing).
  bool advisesRewrites = true;
  std::string_view termAdvice = programTermAdvice;
  std::string_view definitionAdvice = programDefinitionAdvice;
  std::string_view noteAdvice = programNoteAdvice;
};

// How to convert the term base file from encoding (an encoding name, or "UTF-16" or "UTF-32")
// to UTF-8 and change its declaration to say so, with what the system at hand offers: words
// that end a message. A rewrite writes the new file written first, and only then puts it in
// file's place, the original keeping the name original.
using ConversionAdvice = std::string (*)(std::string_view encoding, std::string_view file,
                                         std::string_view written, std::string_view original);

// What a failed step on a file means, as far as a message tells it apart.
enum class FileProblem : unsigned char {
  Other,
  NotFound,
  Folder,       // the name is a folder's
  AccessDenied, // permissions, a read-only file or medium
  InUse,        // another program holds the file open without sharing it
  DiskFull,
  OutOfMemory,
};

// A failed step on a file, as the system told it.
struct FileFailure {
  FileProblem problem = FileProblem::Other;
  // The system's description of the error, without a line end.
  std::string reason;
  // Where a person sees who may read or write a file, in words that fit in parentheses.
  std::string permissions;
};

// The term base could not be opened; directory is where it was looked for (empty when not
// known).
std::string inputOpenFailure(const FileNames& names, const FileFailure& failure,
                             std::string_view directory);

// The term base could not be read to its end.
std::string inputReadFailure(const FileNames& names, const FileFailure& failure);

// A step on the glossary file that failed: creating it or putting it in place (its message
// begins "open"), writing it, closing it. previousKept: the rows went to a new file, now
// dropped, and the glossary of an earlier run stays as it was (a message of creating says so
// always).
enum class GlossaryStep : unsigned char { Create, Write, Close };

std::string glossaryFailure(const FileNames& names, GlossaryStep step, const FileFailure& failure,
                            bool previousKept = false);

// The rows a glossary holds, and its lines: more than its rows where fields hold line breaks.
struct RowsKept {
  std::uint64_t rows = 0;
  std::uint64_t lines = 0;
};

// The rows and lines of a glossary of rows whose entries facts tell of.
RowsKept rowsKept(std::uint64_t rows, const EntryFacts& facts);

// The document could not be read: where, what was wrong, what the glossary now holds (when the
// root's start tag was read) and what to do. advice words how to convert the term base from an
// encoding to UTF-8 (general words when null).
std::string readFailure(const FileNames& names, const ReadOutcome& read, RowsKept kept,
                        ConversionAdvice advice);

// The parts readFailure adds after what was wrong: what the glossary holds once a reading
// that got into the document fails, and the likely cause with what to do.
std::string rowsBeforeFailure(const FileNames& names, RowsKept kept);
std::string causeAndNextStep(const FileNames& names, const ReadOutcome& read,
                             ConversionAdvice advice);

// Memory ran out while reading a term base of inputSize bytes, or elsewhere in the run.
std::string outOfMemoryWhileReading(std::uint64_t inputSize);
std::string outOfMemoryWhileConverting(const FileNames& names);

// Standard output could not be written; reason is the system's description.
std::string standardOutputFailure(std::string_view reason);

// Told when the program is given arguments, which change nothing.
std::string argumentsNotice(const FileNames& names);

// The warnings to give after the rows, one line each, about the term entries read as facts
// tell of them, read with choice. None when there is nothing to warn of.
std::vector<std::string> glossaryWarnings(const EntryFacts& facts, const FileNames& names = {},
                                          const RowChoice& choice = {});

// How to convert the term base file from encoding to UTF-8, in words that end a message:
// advice's (the front end's, which knows the system), else words that fit any system.
std::string conversionWords(ConversionAdvice advice, std::string_view encoding,
                            std::string_view file);

// The names a rewrite of the term base file gives: the new file it writes first, and the name
// the original keeps once the new file has taken its place.
struct RewriteNames {
  std::string written;
  std::string original;
};

RewriteNames rewriteNames(std::string_view file);

// size as a person reads it: "850 bytes", "12 KB", "2.3 GB".
std::string sizeInWords(std::uint64_t size);
