#pragma once

// Where the bytes of a document come from: a plain pull, so that any front end can feed the
// reading, a file read by the system's calls or a slice of a browser's File copied in.

#include <cstddef>

// What one pull came to: the bytes put in the buffer (0 only at the end of the input), or the
// front end's error code of a failure (0 when none).
struct Pulled {
  std::size_t bytes = 0;
  int error = 0;
};

// Fills buffer with the next bytes of the input, at most capacity of them (capacity is never
// 0). context is the front end's own.
struct ByteSource {
  Pulled (*pull)(void* context, char* buffer, std::size_t capacity) = nullptr;
  void* context = nullptr;
};
