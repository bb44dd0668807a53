#pragma once

// The failures of a run, worded once: the term base that cannot be opened or read, the
// document that cannot be read (where, what was wrong, what the glossary holds, what to do),
// the glossary that cannot be written, memory run out, standard output. What only the front end
// knows is passed in: the names of its files, the system's own description of an error and what
// that error means, the system whose tools the advice names.

#include "platform/system_kind.hpp"
#include "words/file_names.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tbx2glossary {

struct EntryFacts;
struct ReadOutcome;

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
  // Where a person sees who may read or write a file, in words that fit in parentheses
  // (permissionsWords).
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
// root's start tag was read) and what to do, with the tools of system.
std::string readFailure(const FileNames& names, const ReadOutcome& read, RowsKept kept,
                        SystemKind system);

// The part readFailure adds after what was wrong: what the glossary holds once a reading that
// got into the document fails.
std::string rowsBeforeFailure(const FileNames& names, RowsKept kept);

// Memory ran out while reading a term base of inputSize bytes, or elsewhere in the run.
std::string outOfMemoryWhileReading(std::uint64_t inputSize);
std::string outOfMemoryWhileConverting(const FileNames& names);

// Standard output could not be written; reason is the system's description.
std::string standardOutputFailure(std::string_view reason);

} // namespace tbx2glossary
