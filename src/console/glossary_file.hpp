#pragma once

// Writing the glossary file: rows gathered in one buffer and written out in large writes.

#include "platform/platform.hpp"
#include "tbx2glossary.hpp"

#include <string>

// The glossary file being written: the system's file, and rows not yet written out to it.
struct GlossaryFile {
  SystemFile File;
  std::string Pending;
};

// Creates path, or truncates it when it exists, in binary mode; a new file gets permission
// bits 0666 less the umask where the system has them.
SystemError createGlossary(const char* path, GlossaryFile& file);

// Adds the row of entry to file, writing the pending rows out once about 1 MiB has gathered.
SystemError writeRow(GlossaryFile& file, const TermEntry& entry);

// Adds rows, whole ones as bytes, to file, writing them out at once when they are many.
SystemError writeRows(GlossaryFile& file, std::string_view rows);

// Writes out the pending rows.
SystemError flushGlossary(GlossaryFile& file);

// Closes file; rows still pending are dropped, so flush first.
SystemError closeGlossary(GlossaryFile& file);
