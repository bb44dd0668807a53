// Cost of the XML parse alone: the whole term base in memory, handed to expat
// in 1 MiB slices with empty handlers. Exits 1 on a parse error.
#include <expat.h>

#include <algorithm>

#include "read_file.hpp"

static void XMLCALL on_start(void*, const XML_Char*, const XML_Char**) {}
static void XMLCALL on_end(void*, const XML_Char*) {}
static void XMLCALL on_text(void*, const XML_Char*, int) {}

int main(int argc, char** argv) {
  FileData data = read_whole_file(argc > 1 ? argv[1] : "MicrosoftTermCollection.tbx");
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);

  constexpr size_t slice = size_t{1} << 20;
  size_t offset = 0;
  do {
    size_t len = std::min(slice, data.size - offset);
    bool last = offset + len == data.size;
    if (XML_Parse(parser, data.bytes.get() + offset, static_cast<int>(len), last) ==
        XML_STATUS_ERROR) {
      std::fprintf(stderr, "line %lu: %s\n", XML_GetCurrentLineNumber(parser),
                   XML_ErrorString(XML_GetErrorCode(parser)));
      return 1;
    }
    offset += len;
  } while (offset < data.size);
  XML_ParserFree(parser);
  std::puts("ok");
  return 0;
}
