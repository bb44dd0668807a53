/*
 * Buffers rows for a glossary file and decides how they reach its path. The first rows, or the
 * finish when there are none, settle the way: into a new file beside the target that is renamed
 * over it at the end, straight into a target that is not a regular file, or held in memory until
 * the finish. The first fault sticks in the glossary and makes later calls return false.
 * Destruction without a successful finish removes the file beside.
 */
#include "console/glossary_file.hpp"

#include "tbx2glossary.hpp"

namespace tbx2glossary::console {

using namespace platform;

namespace {

constexpr size_t flushAt = size_t{1} << 20;

} // namespace

SystemError createGlossary(const char* path, GlossaryFile& file) {
  if (const SystemError error = createFile(path, file.File))
    return error;
  // Pending stays shorter than flushAt between calls, so this one reservation covers it.
  file.Pending.reserve(flushAt + 4096);
  return {};
}

// Rows that would bring the buffer to flushAt push out what is pending first, which keeps them in
// order. With 1,000,000 bytes pending, 100,000 more would make 1,100,000, past 1,048,576: the old
// bytes are written and the new ones buffered.
SystemError writeRows(GlossaryFile& file, std::string_view rows) {
  if (file.Pending.size() + rows.size() < flushAt) {
    file.Pending += rows;
    return {};
  }
  if (const SystemError flushed = flushGlossary(file))
    return flushed;
  // Blocks of rows as large as the buffer go out as they are.
  if (rows.size() >= flushAt)
    return writeFile(file.File, rows);
  file.Pending += rows;
  return {};
}

SystemError flushGlossary(GlossaryFile& file) {
  const SystemError written = writeFile(file.File, file.Pending);
  // Cleared after a failed write too, so the same bytes are never sent twice.
  file.Pending.clear();
  return written;
}

// Discards whatever is still pending: flushGlossary must come first if those rows matter.
SystemError closeGlossary(GlossaryFile& file) {
  file.Pending.clear();
  return closeFile(file.File);
}

namespace {

// Keeps the first fault: false, for the step's caller to return.
bool fail(Glossary& glossary, GlossaryStep step, SystemError error, bool previousKept) {
  if (!failed(glossary))
    glossary.fault = {step, error, previousKept};
  return false;
}

SystemError writeStore(GlossaryFile& file, const RowStore& rows) {
  SystemError written;
  eachRowBlock(rows, [&](std::string_view bytes) {
    written = writeRows(file, bytes);
    // False after a failed write, so that no later block's result replaces the error.
    return !written;
  });
  return written;
}

// Flushes and closes file, whose failures keep the glossary of an earlier run when kept says so.
bool flushAndClose(Glossary& glossary, bool kept) {
  if (const SystemError written = flushGlossary(glossary.file)) {
    // The close's own result is ignored here: the write error is the one to report.
    closeGlossary(glossary.file);
    return fail(glossary, GlossaryStep::Write, written, kept);
  }
  if (const SystemError closed = closeGlossary(glossary.file))
    return fail(glossary, GlossaryStep::Close, closed, kept);
  return true;
}

void dropRows(RowStore& rows) {
  rows.blocks.clear();
  rows.rows = 0;
  rows.bytes = 0;
}

} // namespace

Glossary::~Glossary() { abandonGlossary(*this); }

// Safe to call repeatedly. The fault is tested before opened, which is set even when opening
// fails; in the other order a second call would report success.
bool openGlossary(Glossary& glossary) {
  if (failed(glossary))
    return false;
  if (glossary.opened)
    return true;
  glossary.opened = true;
  WriteTarget& target = glossary.target;
  if (const SystemError checked = checkWriteTarget(glossary.path, target))
    return fail(glossary, GlossaryStep::Create, checked, true);
  if (!target.regular) {
    glossary.way = GlossaryWay::Into;
    if (const SystemError created = createGlossary(glossary.path, glossary.file))
      return fail(glossary, GlossaryStep::Create, created, true);
    return true;
  }
  if (target.replaceable) {
    const SystemError created = createBeside(target.path, glossary.file.File, glossary.beside);
    if (!created) {
      removeAtInterrupt(glossary.beside);
      glossary.way = GlossaryWay::Beside;
      glossary.file.Pending.reserve(flushAt + 4096);
      return true;
    }
    // An existing glossary in a folder where no new file may be made is written into, as
    // opening it for writing (checked above) allows.
    if (!target.exists || !isAccessDeniedError(created))
      return fail(glossary, GlossaryStep::Create, created, true);
  }
  glossary.way = GlossaryWay::Held;
  return true;
}

bool addGlossaryRows(Glossary& glossary, RowStore& rows) {
  glossary.rows += rows.rows;
  bool written = openGlossary(glossary);
  if (written && glossary.way == GlossaryWay::Held) {
    appendRows(glossary.held, rows);
    return true;
  }
  // An earlier glossary survives a failed write only when the rows were going to the file beside
  // it.
  if (written)
    if (const SystemError error = writeStore(glossary.file, rows))
      written = fail(glossary, GlossaryStep::Write, error, glossary.way == GlossaryWay::Beside);
  dropRows(rows);
  return written;
}

bool finishGlossary(Glossary& glossary) {
  if (!openGlossary(glossary))
    return false;
  switch (glossary.way) {
  case GlossaryWay::Held: {
    // The target is first truncated here, so until this point a failed run leaves the earlier
    // glossary whole; after it, faults say that it is lost.
    if (const SystemError created = createGlossary(glossary.path, glossary.file))
      return fail(glossary, GlossaryStep::Create, created, true);
    const SystemError written = writeStore(glossary.file, glossary.held);
    dropRows(glossary.held);
    if (written) {
      closeGlossary(glossary.file);
      return fail(glossary, GlossaryStep::Write, written, false);
    }
    return flushAndClose(glossary, false);
  }
  case GlossaryWay::Into:
    return flushAndClose(glossary, false);
  case GlossaryWay::Beside:
    break;
  }
  if (!flushAndClose(glossary, true))
    return false;
  if (const SystemError moved = replaceWith(glossary.target.path, glossary.beside))
    return fail(glossary, GlossaryStep::Create, moved, true);
  // Only after the rename: an interruption before it still removes the new file.
  removeAtInterrupt({});
  glossary.beside.clear();
  return true;
}

// Closes before removing, since Windows may refuse to delete an open file. After a successful
// finish, beside is empty and the renamed glossary stays.
void abandonGlossary(Glossary& glossary) {
  if (glossary.file.File.Handle != -1)
    closeGlossary(glossary.file);
  if (!glossary.beside.empty()) {
    removeFile(glossary.beside);
    removeAtInterrupt({});
    glossary.beside.clear();
  }
  dropRows(glossary.held);
}

} // namespace tbx2glossary::console
