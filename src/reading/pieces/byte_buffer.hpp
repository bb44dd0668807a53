#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace tbx2glossary::detail {

// A piece's bytes: a buffer that the input is pulled straight into, used again for later
// pieces once its own is dropped.
struct Bytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  size_t capacity = 0;
};

inline std::string_view view(const Bytes& b, size_t from = 0) {
  return {b.data.get() + from, b.size - from};
}

// Makes room for at least n bytes, keeping those held.
inline void reserve(Bytes& b, size_t n) {
  if (n <= b.capacity)
    return;
  const size_t capacity = std::max(n, 2 * b.capacity);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (b.size > 0)
    std::memcpy(data.get(), b.data.get(), b.size);
  b.data = std::move(data);
  b.capacity = capacity;
}

inline void append(Bytes& b, std::string_view bytes) {
  reserve(b, b.size + bytes.size());
  if (!bytes.empty())
    std::memcpy(b.data.get() + b.size, bytes.data(), bytes.size());
  b.size += bytes.size();
}

} // namespace tbx2glossary::detail
