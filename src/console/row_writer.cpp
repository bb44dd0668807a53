/*
 * Passes batches of rows through a mutex-guarded queue to one thread that writes them in the order
 * handed over. The writer sleeps while the queue is empty, the caller while it is too full. Ending
 * lets the queue drain first, whereas a failed write empties it and releases a waiting caller.
 */
#include "console/row_writer.hpp"

#include <new>
#include <system_error>
#include <utility>

namespace tbx2glossary::console {

using namespace platform;

namespace {

// The rows that may wait to be written, at most, about.
constexpr std::uint64_t mostWaiting = std::uint64_t{8} << 20;

void writeAsHanded(RowWriter& w) {
  for (;;) {
    RowStore rows;
    {
      std::unique_lock<std::mutex> lock(w.mutex);
      w.work.wait(lock, [&] { return !w.waiting.empty() || w.ending; });
      // Empty here means ending is set: rows queued before the end are still written first.
      if (w.waiting.empty())
        break;
      rows = std::move(w.waiting.front());
      w.waiting.pop_front();
      w.waitingBytes -= rows.bytes;
    }
    w.room.notify_one();
    bool written = false;
    try {
      written = addGlossaryRows(w.glossary, rows);
    } catch (const std::bad_alloc&) {
      const std::lock_guard<std::mutex> lock(w.mutex);
      w.outOfMemory = true;
    }
    if (!written) {
      w.faulted.store(true);
      break;
    }
  }
  {
    const std::lock_guard<std::mutex> lock(w.mutex);
    w.stopped = true;
    w.waiting.clear();
    w.waitingBytes = 0;
  }
  w.room.notify_all();
}

} // namespace

bool startRowWriter(RowWriter& writer) {
  try {
    writer.thread = std::thread(writeAsHanded, std::ref(writer));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void handRows(RowWriter& w, RowStore& rows) {
  {
    std::unique_lock<std::mutex> lock(w.mutex);
    // The limit is checked before adding, so one batch may pass it: with 7 MiB waiting, 3 MiB more
    // is accepted, and the next call waits until less than 8 MiB remains.
    w.room.wait(lock, [&] { return w.stopped || w.waitingBytes < mostWaiting; });
    if (!w.stopped) {
      w.waitingBytes += rows.bytes;
      w.waiting.push_back(std::move(rows));
    }
  }
  rows = RowStore();
  w.work.notify_one();
}

namespace {

void joinWriter(RowWriter& w) {
  {
    const std::lock_guard<std::mutex> lock(w.mutex);
    w.ending = true;
  }
  w.work.notify_one();
  if (w.thread.joinable())
    w.thread.join();
}

} // namespace

void endRowWriter(RowWriter& w) {
  joinWriter(w);
  // Read without the lock, since the join has ended the thread that sets it.
  if (w.outOfMemory)
    throw std::bad_alloc();
}

RowWriter::~RowWriter() { joinWriter(*this); }

} // namespace tbx2glossary::console
