#pragma once

// The glossary written on a thread of its own while the reading goes on, where the run has
// processors to spare: the join hands each piece's rows over and reads on, and a few MiB of
// rows at most wait to be written, so that a slow disk holds the reading back rather than
// fill memory. On one processor the join writes the rows itself (addGlossaryRows).

#include "console/glossary_file.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace tbx2glossary::console {

struct RowWriter {
  explicit RowWriter(Glossary& to) : glossary(to) {}
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;
  // However the run ends, the writer's thread ends and is joined.
  ~RowWriter();
  Glossary& glossary;
  std::mutex mutex;
  // The writer waits on work for rows or the end; the join on room for the rows waiting to be
  // few enough, or the writer to have stopped.
  std::condition_variable work;
  std::condition_variable room;
  std::deque<RowStore> waiting;
  std::uint64_t waitingBytes = 0;
  bool ending = false;  // no more rows come
  bool stopped = false; // the writer has ended: at a fault, memory run out, or the end
  bool outOfMemory = false;
  // Raised at a fault, for the reading's pulls to stop at: read on any thread.
  std::atomic<bool> faulted{false};
  std::thread thread;
};

// Starts the writer's thread; false when no thread could be started (the join writes then).
bool startRowWriter(RowWriter& writer);

// Hands rows over to the writer, leaving rows empty; waits while too many wait to be written.
// After a fault the rows are dropped.
void handRows(RowWriter& writer, RowStore& rows);

// Ends the writer once every row handed over is written (or a fault ended it), and joins its
// thread; memory that ran out on it is thrown here, as it would have been on the join.
void endRowWriter(RowWriter& writer);

} // namespace tbx2glossary::console
