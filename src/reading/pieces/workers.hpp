#pragma once

// The threads that read pieces ahead of the join.

#include "reading/pieces/piece.hpp"

#include <thread>
#include <vector>

namespace tbx2glossary::detail {

// The reading threads of ps, stopped and joined however the reading ends: when this goes, every
// piece's reading is cancelled, the threads are woken and joined.
struct Workers {
  Pieces& ps;
  std::vector<std::thread> threads;

  explicit Workers(Pieces& pieces) : ps(pieces) {}
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers();
};

// Starts up to count threads that read pieces ahead until the reading is over; fewer when the
// system gives fewer, the join then reading the rest.
void startWorkers(Workers& workers, unsigned count);

} // namespace tbx2glossary::detail
