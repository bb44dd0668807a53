/*
 * Rows collect in Pending and reach the file in the order they were added, through flushGlossary
 * or, for large blocks, directly; a caller flushes before closing.
 */
#include "console/glossary_file.hpp"

#include "tbx2glossary.hpp"

#include <new>

using namespace tbx2glossary;

namespace {

constexpr size_t flushAt = size_t{1} << 20;

} // namespace

SystemError createGlossary(const char* path, GlossaryFile& file) {
  if (const SystemError error = createFile(path, file.File))
    return error;
  // writeRow checks the size only after appending, so Pending can pass flushAt by part of a row.
  file.Pending.reserve(flushAt + 4096);
  return {};
}

SystemError writeRow(GlossaryFile& file, const TermEntry& entry) {
  try {
    appendRow(file.Pending, entry);
  } catch (const std::bad_alloc&) {
    return outOfMemoryError();
  }
  if (file.Pending.size() < flushAt)
    return {};
  return flushGlossary(file);
}

SystemError writeRows(GlossaryFile& file, std::string_view rows) {
  // With 1,000,000 bytes pending, 48,575 more are buffered; 48,576 reach flushAt and force a flush
  // first.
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
  // Cleared even when the write failed, so a later flush never repeats these rows.
  file.Pending.clear();
  return written;
}

SystemError closeGlossary(GlossaryFile& file) {
  file.Pending.clear();
  return closeFile(file.File);
}
