#pragma once

// Writing the glossary file: rows gathered in one buffer and written out in large writes, as
// the reading hands them over, to a new file that takes the glossary's place once the rows are
// to be kept.

#include "platform/platform.hpp"
#include "tbx2glossary.hpp"

#include <cstdint>
#include <string>

namespace tbx2glossary::console {

// The glossary file being written: the system's file, and rows not yet written out to it.
struct GlossaryFile {
  platform::SystemFile File;
  std::string Pending;
};

// Creates path, or truncates it when it exists, in binary mode; a new file gets permission
// bits 0666 less the umask where the system has them.
platform::SystemError createGlossary(const char* path, GlossaryFile& file);

// Adds rows, whole ones as bytes, to file, writing them out at once when they are many.
platform::SystemError writeRows(GlossaryFile& file, std::string_view rows);

// Writes out the pending rows.
platform::SystemError flushGlossary(GlossaryFile& file);

// Closes file; rows still pending are dropped, so flush first.
platform::SystemError closeGlossary(GlossaryFile& file);

// How a run's glossary reaches its place.
enum class GlossaryWay : unsigned char {
  // Written as the rows come to a new file beside it, which takes its place once the rows are to
  // be kept: until then the glossary of an earlier run stays as it was, and on any failure the
  // new file is removed.
  Beside,
  // Written as the rows come into it as it stands: a device or a pipe, no file to replace.
  Into,
  // Kept in memory and written into it at the end: a file that only writing into keeps as it is
  // (one with other names, one of another user's, or one in a folder where this user may make
  // no new file).
  Held,
};

// A step on the glossary that failed: what the messages tell.
struct GlossaryFault {
  GlossaryStep step = GlossaryStep::Create;
  platform::SystemError error;
  // The glossary of an earlier run, if any, is still as it was.
  bool previousKept = true;
};

// The glossary of a run: opened at the first rows (or at the end when none came), written as
// rows come, put in place at the end. After a fault, rows are dropped.
struct Glossary {
  const char* path = nullptr;
  bool opened = false;
  GlossaryWay way = GlossaryWay::Beside;
  platform::WriteTarget target;
  // The new file while it is written beside the glossary (Beside): removed unless it took the
  // glossary's place.
  std::string beside;
  GlossaryFile file;
  RowStore held;
  // Rows handed over so far, whatever became of them.
  std::uint64_t rows = 0;
  GlossaryFault fault;

  explicit Glossary(const char* at) : path(at) {}
  Glossary(const Glossary&) = delete;
  Glossary& operator=(const Glossary&) = delete;
  ~Glossary();
};

inline bool failed(const Glossary& glossary) { return bool(glossary.fault.error); }

// Checks the glossary as opening it for writing would, then opens it the way it is to be
// written; false on a fault (glossary.fault).
bool openGlossary(Glossary& glossary);

// Writes rows, opening the glossary first if need be, and leaves rows empty; false on a fault,
// now or before.
bool addGlossaryRows(Glossary& glossary, RowStore& rows);

// Writes out what is pending and puts the glossary in place (opening it first when no rows
// came); false on a fault.
bool finishGlossary(Glossary& glossary);

// Leaves the glossary as it was as far as it can: the new file beside it is removed.
void abandonGlossary(Glossary& glossary);

} // namespace tbx2glossary::console
