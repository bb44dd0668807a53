#include "reading/expat_reader.hpp"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// expat's memory comes from operator new, as the records' does: running out of memory is
// then one and the same event wherever it happens. Each block is led by its size, which
// realloc needs.
constexpr size_t blockHeader = alignof(std::max_align_t);

void* allocate(size_t size) {
  void* const block = ::operator new(size + blockHeader, std::nothrow);
  if (!block)
    return nullptr;
  *static_cast<size_t*>(block) = size;
  return static_cast<char*>(block) + blockHeader;
}

void release(void* p) {
  if (p)
    ::operator delete(static_cast<char*>(p) - blockHeader);
}

void* reallocate(void* p, size_t size) {
  if (!p)
    return allocate(size);
  void* const block = allocate(size);
  if (!block)
    return nullptr;
  const size_t old = *reinterpret_cast<const size_t*>(static_cast<const char*>(p) - blockHeader);
  std::memcpy(block, p, std::min(old, size));
  release(p);
  return block;
}

const XML_Memory_Handling_Suite parserMemory{allocate, reallocate, release};

// Feeds text to parser in slices, since expat takes an int length. Once expat is past a
// slice, parsed hears how many bytes of text are behind it (expat keeps its own copy of a
// token left unfinished) and says whether to go on: XML_STATUS_SUSPENDED when it says no. A
// handler that stops the parser makes the current call fail with XML_ERROR_ABORTED.
// expat scans a token left unfinished again from its start with each call, so while one is
// pending the next slice is made as long as it: a huge token then costs linear time, not
// quadratic.
XML_Status feed(XML_Parser parser, std::string_view text, bool final,
                const std::function<bool(size_t)>& parsed) {
  constexpr size_t slice = size_t{1} << 20;
  // expat's buffer, holding the pending token and the next slice, cannot grow past 1 GiB.
  constexpr size_t most = size_t{1} << 30;
  const std::string_view all = text;
  const XML_Index first = XML_GetCurrentByteIndex(parser);
  const size_t before = first < 0 ? 0 : static_cast<size_t>(first);
  size_t pending = 0;
  for (;;) {
    const size_t room = pending + 2 * slice < most ? most - pending - slice : 0;
    const size_t n = std::min(text.size(), std::max(slice, std::min(pending, room)));
    const bool last = n == text.size();
    if (XML_Parse(parser, text.data(), static_cast<int>(n), last && final) == XML_STATUS_ERROR)
      return XML_STATUS_ERROR;
    text.remove_prefix(n);
    if (last)
      return XML_STATUS_OK;
    const XML_Index at = XML_GetCurrentByteIndex(parser);
    const size_t done = all.size() - text.size();
    const size_t index = at < 0 ? 0 : static_cast<size_t>(at);
    const size_t parsedUpTo = index < before ? 0 : std::min(done, index - before);
    pending = done - parsedUpTo;
    if (parsed && !parsed(parsedUpTo))
      return XML_STATUS_SUSPENDED;
  }
}

// What the handlers know: the binding they drive, and the attributes of a start tag.
struct Handlers {
  Binding& b;
  XML_Parser parser;
  std::vector<Attribute> attributes;
};

void stopIfStopped(const Handlers& h) {
  if (h.b.stopped)
    XML_StopParser(h.parser, XML_FALSE);
}

// The offset in the document of the current event; negative in the start tags given to a
// piece's parser before the document's bytes.
std::int64_t currentOffset(const Handlers& h) {
  return (h.b.watch ? h.b.watch->base : 0) + XML_GetCurrentByteIndex(h.parser);
}

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** atts) {
  Handlers& h = *static_cast<Handlers*>(userData);
  // expat reports the end of an empty-element tag even when its start stopped the parser.
  if (h.b.stopped)
    return;
  try {
    h.attributes.clear();
    for (; *atts; atts += 2)
      h.attributes.push_back({atts[0], atts[1]});
  } catch (const std::bad_alloc&) {
    failOutOfMemory(h.b);
    return stopIfStopped(h);
  }
  startElement(h.b, name, h.attributes, currentOffset(h));
  stopIfStopped(h);
}

void XMLCALL onEnd(void* userData, const XML_Char*) {
  Handlers& h = *static_cast<Handlers*>(userData);
  endElement(h.b, currentOffset(h));
  stopIfStopped(h);
}

void XMLCALL onText(void* userData, const XML_Char* s, int len) {
  Handlers& h = *static_cast<Handlers*>(userData);
  characterData(h.b, std::string_view(s, static_cast<size_t>(len)));
  stopIfStopped(h);
}

Position where(const void* parser) {
  const XML_Parser p = static_cast<XML_Parser>(const_cast<void*>(parser));
  return {XML_GetCurrentLineNumber(p), XML_GetCurrentColumnNumber(p) + 1};
}

// How the parser's reading of the stretch ended.
ReadOutcome howItEnded(XML_Parser parser, Binding& b, XML_Status status, std::string_view lead,
                       std::string_view rest, bool final) {
  if (!b.failure.ok)
    return std::move(b.failure);
  if (b.stopped)
    return {}; // at the root's end tag, or where the next stretch takes over
  if (status == XML_STATUS_SUSPENDED)
    return {false, 0, 0, "cancelled"};
  if (status == XML_STATUS_ERROR) {
    const XML_Error code = XML_GetErrorCode(parser);
    if (code == XML_ERROR_NO_MEMORY)
      return outOfMemory();
    const XML_Index index = XML_GetCurrentByteIndex(parser);
    ReadOutcome outcome{
        false, XML_GetCurrentLineNumber(parser), XML_GetCurrentColumnNumber(parser) + 1, {}};
    const size_t at = index < static_cast<XML_Index>(lead.size())
                          ? rest.size()
                          : static_cast<size_t>(index) - lead.size();
    static const std::vector<std::string> none;
    outcome.message = describe(code, rest, at, innermost(b.open), b.declared ? *b.declared : none);
    outcome.cause = likelyCause(code, rest, at);
    // expat points at the name after "</"; the message points at the tag itself.
    if (code == XML_ERROR_TAG_MISMATCH && outcome.column > 2)
      outcome.column -= 2;
    return outcome;
  }
  if (final) {
    ReadOutcome outcome{false, XML_GetCurrentLineNumber(parser),
                        XML_GetCurrentColumnNumber(parser) + 1,
                        "the document ends before the root element closes"};
    outcome.cause = LikelyCause::CutShort;
    return outcome;
  }
  return {};
}

} // namespace

ReadOutcome readWithExpat(Binding& b, std::string_view lead, std::string_view text,
                          std::string_view rest, bool final,
                          const std::function<bool(size_t)>& parsed) {
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate_MM("UTF-8", &parserMemory, nullptr), XML_ParserFree);
  if (!parser)
    return outOfMemory();
  Handlers handlers{b, parser.get(), {}};
  XML_SetUserData(parser.get(), &handlers);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetCharacterDataHandler(parser.get(), onText);
  b.where = where;
  b.reader = parser.get();
  ReadOutcome outcome;
  try {
    XML_Status status = XML_STATUS_OK;
    if (!lead.empty())
      status = XML_Parse(parser.get(), lead.data(), static_cast<int>(lead.size()), XML_FALSE);
    if (status == XML_STATUS_OK)
      status = feed(parser.get(), text, final, parsed);
    outcome = howItEnded(parser.get(), b, status, lead, rest, final);
  } catch (const std::bad_alloc&) {
    outcome = outOfMemory();
  }
  b.where = nullptr;
  b.reader = nullptr;
  return outcome;
}
