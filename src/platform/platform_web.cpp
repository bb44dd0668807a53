// The page (WebAssembly in a browser's worker): the words that differ from a console's, and
// the random bytes expat salts its hash tables with. The page reads no files by name and
// writes none, and has no console; the rest of platform.hpp is not built for it.

#include "platform/platform.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/random.h>

// Whoever opens the page may be on any system: words for a text editor on each, and the way
// back to the page.
std::string conversionAdvice(std::string_view, std::string_view, std::string_view written,
                             std::string_view) {
  return "open it in a text editor such as Notepad or TextEdit, change its declaration to "
         "encoding=\"UTF-8\", save it with the encoding UTF-8 as a new file (such as " +
         std::string(written) + "), and choose that file here";
}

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
