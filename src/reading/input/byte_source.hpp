#pragma once

// Where the bytes of a document come from: a plain pull, so that any front end can feed the
// reading, a file read by the system's calls or a slice of a browser's File copied in.

#include "reading/input/pulled.hpp"

#include <cstddef>

namespace tbx2glossary::detail {

// Fills buffer with the next bytes of the input, at most capacity of them (capacity is never
// 0). context is the front end's own.
struct ByteSource {
  Pulled (*pull)(void* context, char* buffer, std::size_t capacity) = nullptr;
  void* context = nullptr;
};

} // namespace tbx2glossary::detail
