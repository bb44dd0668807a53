#pragma once

// What one pull of the input came to, as a front end answers the reading's pull.

#include <cstddef>

namespace tbx2glossary {

// The bytes put in the buffer (0 only at the end of the input), or the front end's error code
// of a failure (0 when none).
struct Pulled {
  std::size_t bytes = 0;
  int error = 0;
};

} // namespace tbx2glossary
