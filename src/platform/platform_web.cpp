// The page (WebAssembly in a browser's worker): the words that differ from a console's. The
// page reads no files by name and writes none, and has no console; the rest of platform.hpp
// is not built for it.

#include "platform/platform.hpp"

#include <string>

// Whoever opens the page may be on any system: words for a text editor on each, and the way
// back to the page.
std::string conversionAdvice(std::string_view) {
  return "open it in a text editor such as Notepad or TextEdit, save it with the encoding "
         "UTF-8, and choose the saved file here again";
}
