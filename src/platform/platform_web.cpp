// The page (WebAssembly in a browser's worker): which system it is, as the words' advice tells
// it, and the random bytes expat salts its hash tables with. The page reads no files by name and
// writes none, and has no console; the rest of platform.hpp is not built for it.

#include "platform/platform.hpp"

#include <algorithm>
#include <cstdlib>
#include <sys/random.h>

namespace tbx2glossary::platform {

SystemKind systemKind() { return SystemKind::Browser; }

} // namespace tbx2glossary::platform

// expat's source of random bytes (.ci/web-deps builds it to call this), from the browser's
// crypto.getRandomValues through Emscripten's getentropy, which gives 256 bytes at most a call.
extern "C" void arc4random_buf(void* buffer, std::size_t size) {
  auto* at = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const std::size_t n = std::min<std::size_t>(size, 256);
    if (getentropy(at, n) != 0)
      std::abort();
    at += n;
    size -= n;
  }
}
