#pragma once

// The input as it is pulled from its source: how much has come, whether it has ended, and the
// source's error when a pull failed. Every byte goes straight into the buffer of whoever reads
// it; nothing here holds bytes.

#include "reading/input/byte_source.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tbx2glossary::detail {

struct Input {
  ByteSource source;
  std::uint64_t read = 0; // bytes pulled so far
  bool ended = false;     // the source said it has no more, or failed
  int error = 0;          // the source's error code, when a pull failed
  // Hears the bytes pulled so far, after each pull (for a progress line); may be empty.
  const std::function<void(std::uint64_t)>* progress = nullptr;
};

// Pulls at most capacity bytes (capacity > 0) into buffer; returns how many came, 0 once the
// input has ended or its source failed.
std::size_t pullInput(Input& input, char* buffer, std::size_t capacity);

} // namespace tbx2glossary::detail
