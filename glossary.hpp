#pragma once

#include "entry_facts.hpp"
#include "platform.hpp"
#include "termbase.hpp"

#include <string>
#include <string_view>
#include <vector>

// The glossary file being written: the system's file, and rows not yet written out to it.
struct GlossaryFile {
  SystemFile File;
  std::string Pending;
};

// The outcome of a file operation: the system's error code of the first failure (errno,
// GetLastError()), 0 when it succeeded.
struct FileOutcome {
  int error = 0;
};

// Appends the glossary row of entry to out: source term, source term note, source
// definition and target term, each followed by a tab but the last, then LF.
void appendRow(std::string& out, const TermEntry& entry);

// Creates path, or truncates it when it exists, in binary mode; a new file gets permission
// bits 0666 less the umask where the system has them.
FileOutcome createGlossary(const char* path, GlossaryFile& file);

// Adds the row of entry to file, writing the pending rows out once about 1 MiB has gathered.
FileOutcome writeRow(GlossaryFile& file, const TermEntry& entry);

// Writes out the pending rows.
FileOutcome flushGlossary(GlossaryFile& file);

// Closes file; rows still pending are dropped, so flush first.
FileOutcome closeGlossary(GlossaryFile& file);

// The warnings to give after the rows, one line each, about the term entries read as facts
// tell of them; input names the term base. None when there is nothing to warn of.
std::vector<std::string> glossaryWarnings(const EntryFacts& facts, std::string_view input);
