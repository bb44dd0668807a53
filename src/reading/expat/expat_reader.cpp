#include "reading/expat/expat_reader.hpp"

#include "reading/expat/expat_failures.hpp"
#include "text/utf8.hpp"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tbx2glossary::detail {

namespace {

// expat's memory comes from operator new, as the records' does: running out of memory is
// then one and the same event wherever it happens. Each block is led by its size, which
// realloc needs.
constexpr size_t blockHeader = alignof(std::max_align_t);

void* allocate(size_t size) {
  if (size > std::numeric_limits<size_t>::max() - blockHeader)
    return nullptr;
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

// expat from 2.6 (and 2.5 with the fix for CVE-2023-52425 backported, as Debian's is) may
// hold back a token that a call completes until about twice as many bytes are in, unless
// told not to. A stretch that ends before the document does must have read every token its
// bytes complete, and the reading in slices already bounds the cost of a huge token, so the
// deferral is turned off wherever the library offers the switch. The call is found by
// argument-dependent lookup when the parser's type is known, so a library without the
// switch takes the overload that does nothing.
template <typename Parser>
auto readEveryCompleteToken(Parser parser, int)
    -> decltype(XML_SetReparseDeferralEnabled(parser, XML_FALSE), void()) {
  XML_SetReparseDeferralEnabled(parser, XML_FALSE);
}
template <typename Parser> void readEveryCompleteToken(Parser, long) {}

XML_Parser newParser() {
  XML_Parser parser = XML_ParserCreate_MM("UTF-8", &parserMemory, nullptr);
  if (parser)
    readEveryCompleteToken(parser, 0);
  return parser;
}

// Feeds text to parser in slices, since expat takes an int length. Once expat is past a
// slice, progress hears how many bytes of text are behind it (expat keeps its own copy of a
// token left unfinished) and says whether to go on: XML_STATUS_SUSPENDED when it says no. A
// handler that stops the parser makes the current call fail with XML_ERROR_ABORTED.
// expat scans a token left unfinished again from its start with each call, so while one is
// pending the next slice is made as long as it: a huge token then costs linear time, not
// quadratic.
// sizes.expatSlice is the slice; sizes.expatMost bounds expat's buffer, which holds the
// pending token and the next slice: no call's length may reach an int's limit.
XML_Status feed(XML_Parser parser, std::string_view text, bool final, const ChunkSizes& sizes,
                const std::function<bool(size_t)>& progress) {
  const size_t slice = std::max<size_t>(sizes.expatSlice, 1);
  const size_t most = std::max(sizes.expatMost, 2 * slice);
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
    if (progress && !progress(parsedUpTo))
      return XML_STATUS_SUSPENDED;
  }
}

// Where a parser's positions stand in the stretch: a parser that goes on from a point of an
// earlier one's stretch counts from that point, its lead's characters before it.
struct Shift {
  bool shifted = false;
  Position at;
  std::uint64_t leadCharacters = 0;
};

// What the handlers know: the events they tell, the attributes of a start tag, and the bytes
// at the start of the parser's stream whose start tags are not told (the lead of a parser
// that goes on from a point of an earlier one's stretch: its events were told).
struct Handlers {
  EventListener& listener;
  XML_Parser parser;
  std::vector<Attribute> attributes;
  XML_Index untold = 0;
  // Inside a CDATA section, whose text expat tells as it comes.
  bool inCdata = false;
};

void stopIfStopped(const Handlers& h) {
  if (h.listener.stopped)
    XML_StopParser(h.parser, XML_FALSE);
}

// The offset in the document of the current event; negative in the start tags given to a
// piece's parser before the document's bytes.
std::int64_t currentOffset(const Handlers& h) {
  return (h.listener.watch ? h.listener.watch->base : 0) + XML_GetCurrentByteIndex(h.parser);
}

// Runs a handler's work where expat called it, then stops the parser if the reading stopped.
// No exception may pass through expat's C code: memory that runs out in a handler ends the
// reading here, as a failure of the events does.
template <typename Work> void handle(Handlers& h, const Work& work) {
  try {
    work();
  } catch (const std::bad_alloc&) {
    failOutOfMemory(h.listener);
  }
  stopIfStopped(h);
}

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** atts) {
  Handlers& h = *static_cast<Handlers*>(userData);
  // expat reports the end of an empty-element tag even when its start stopped the parser.
  if (h.listener.stopped || XML_GetCurrentByteIndex(h.parser) < h.untold)
    return;
  handle(h, [&] {
    h.attributes.clear();
    for (; *atts; atts += 2)
      h.attributes.push_back({atts[0], atts[1]});
    startElement(h.listener, name, h.attributes, currentOffset(h));
  });
}

void XMLCALL onEnd(void* userData, const XML_Char*) {
  Handlers& h = *static_cast<Handlers*>(userData);
  handle(h, [&] { endElement(h.listener, currentOffset(h)); });
}

void XMLCALL onText(void* userData, const XML_Char* s, int len) {
  Handlers& h = *static_cast<Handlers*>(userData);
  handle(h, [&] { characterData(h.listener, std::string_view(s, static_cast<size_t>(len))); });
}

void XMLCALL onCdataStart(void* userData) { static_cast<Handlers*>(userData)->inCdata = true; }

void XMLCALL onCdataEnd(void* userData) { static_cast<Handlers*>(userData)->inCdata = false; }

Position where(XML_Parser parser, const Shift& shift = {}) {
  const Position at{XML_GetCurrentLineNumber(parser), XML_GetCurrentColumnNumber(parser) + 1};
  return shift.shifted ? shiftedBy(at, shift.at, shift.leadCharacters) : at;
}

// How the parser's reading of the stretch ended.
// rest is bytes of the stream the parser was given, lead included, from its byte restAt on: at
// least from the fault on, for its words, which read on from it.
ReadOutcome howItEnded(XML_Parser parser, EventListener& listener, XML_Status status,
                       std::string_view rest, XML_Index restAt, bool final,
                       const Shift& shift = {}) {
  if (!listener.failure.ok())
    return listener.failure;
  if (listener.stopped)
    return {}; // at the root's end tag, or a split point: the next piece's reading takes over
  if (status == XML_STATUS_SUSPENDED)
    return endedAs(Ended::cancelled);
  if (status == XML_STATUS_ERROR) {
    const XML_Error code = XML_GetErrorCode(parser);
    if (code == XML_ERROR_NO_MEMORY)
      return outOfMemory();
    const XML_Index index = XML_GetCurrentByteIndex(parser);
    const Position at = where(parser, shift);
    const size_t from = index < restAt ? rest.size() : static_cast<size_t>(index - restAt);
    static const std::vector<std::string> none;
    ReadOutcome outcome = failedAt(at.line, at.column,
                                   expatFault(code, rest, from, innermost(listener.open),
                                              listener.declared ? *listener.declared : none));
    // expat points at the name after "</"; the message points at the tag itself.
    if (code == XML_ERROR_TAG_MISMATCH && outcome.column > 2)
      outcome.column -= 2;
    return outcome;
  }
  if (final) {
    const Position at = where(parser, shift);
    // The root's end tag is missing.
    return failedAt(at.line, at.column, {.kind = FaultKind::EndsEarly});
  }
  return {};
}

// Sets the parser of handlers up to tell their listener, whose events stand where says, and
// gives it lead: how expat took lead.
XML_Status startParser(Handlers& handlers, std::string_view lead, std::function<Position()> where) {
  XML_Parser parser = handlers.parser;
  XML_SetUserData(parser, &handlers);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  XML_SetCdataSectionHandler(parser, onCdataStart, onCdataEnd);
  handlers.listener.where = std::move(where);
  if (lead.empty())
    return XML_STATUS_OK;
  return XML_Parse(parser, lead.data(), static_cast<int>(lead.size()), XML_FALSE);
}

} // namespace

ReadOutcome readWithExpat(EventListener& listener, std::string_view lead, std::string_view text,
                          bool final, const ChunkSizes& sizes,
                          const std::function<bool(size_t)>& progress) {
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(newParser(),
                                                                            XML_ParserFree);
  if (!parser)
    return outOfMemory();
  Handlers handlers{listener, parser.get(), {}};
  XML_Status status = startParser(handlers, lead, [p = parser.get()] { return where(p); });
  if (status == XML_STATUS_OK)
    status = feed(parser.get(), text, final, sizes, progress);
  ReadOutcome outcome =
      howItEnded(parser.get(), listener, status, text, static_cast<XML_Index>(lead.size()), final);
  listener.where = nullptr;
  return outcome;
}

struct ExpatSession {
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser{nullptr, XML_ParserFree};
  Handlers handlers;
  std::string_view lead;
  ChunkSizes sizes;
  size_t fed = 0; // bytes of text fed so far
  XML_Status status = XML_STATUS_OK;
  Shift shift;
};

void ExpatSessionEnd::operator()(ExpatSession* session) const {
  session->handlers.listener.where = nullptr;
  delete session;
}

namespace {

ExpatReading newSession(EventListener& listener, std::string_view lead, const ChunkSizes& sizes,
                        const Shift& shift) {
  ExpatReading session(new ExpatSession{{newParser(), XML_ParserFree},
                                        {listener, nullptr, {}, 0},
                                        lead,
                                        sizes,
                                        0,
                                        XML_STATUS_OK,
                                        shift});
  XML_Parser parser = session->parser.get();
  if (!parser)
    return nullptr;
  session->handlers.parser = parser;
  if (shift.shifted)
    session->handlers.untold = static_cast<XML_Index>(lead.size());
  const ExpatSession* const s = session.get();
  session->status =
      startParser(session->handlers, lead, [s] { return where(s->parser.get(), s->shift); });
  return session;
}

} // namespace

ExpatReading startExpat(EventListener& listener, std::string_view lead, const ChunkSizes& sizes) {
  return newSession(listener, lead, sizes, {});
}

ExpatReading resumeExpat(EventListener& listener, std::string_view lead, const ChunkSizes& sizes,
                         Position at) {
  return newSession(listener, lead, sizes, {true, at, characters(lead)});
}

Position expatPosition(const ExpatSession& session) {
  return where(session.parser.get(), session.shift);
}

std::string_view expatPendingToken(const ExpatSession& session) {
  int offset = 0;
  int size = 0;
  const char* buffer = XML_GetInputContext(session.parser.get(), &offset, &size);
  const size_t pending = expatPending(session);
  if (!buffer || offset < 0 || size < offset || static_cast<size_t>(size - offset) != pending)
    return {};
  return {buffer + offset, pending};
}

bool expatBetweenTokens(const ExpatSession& session) {
  return session.status == XML_STATUS_OK && expatPending(session) == 0 && !session.handlers.inCdata;
}

size_t expatPending(const ExpatSession& session) {
  const XML_Index index = XML_GetCurrentByteIndex(session.parser.get());
  const XML_Index past = index - static_cast<XML_Index>(session.lead.size());
  return past < 0 ? session.fed : session.fed - std::min(session.fed, static_cast<size_t>(past));
}

namespace {

// How the session's reading of the part of text just fed ended; after is the bytes that follow
// it, for the words of a fault only. A fault's words read on from the fault, whose token may
// have begun many parts before: expat holds that token whole in its buffer (with a few bytes
// before it), which gives them, followed by what of text and after it has not taken in yet.
// Without such a buffer (a library built without context bytes) they come from text and after.
ReadOutcome partEnded(ExpatSession& session, std::string_view text, std::string_view after,
                      bool final) {
  XML_Parser parser = session.parser.get();
  EventListener& listener = session.handlers.listener;
  const XML_Index textAt = static_cast<XML_Index>(session.lead.size() + session.fed - text.size());
  if (session.status != XML_STATUS_ERROR)
    return howItEnded(parser, listener, session.status, text, textAt, final, session.shift);
  int offset = 0;
  int size = 0;
  const char* buffer = XML_GetInputContext(parser, &offset, &size);
  std::string rest;
  XML_Index restAt = textAt;
  if (buffer) {
    restAt = XML_GetCurrentByteIndex(parser) - offset;
    rest.assign(buffer, static_cast<size_t>(size));
    const XML_Index taken = restAt + size;
    if (taken >= textAt && taken < textAt + static_cast<XML_Index>(text.size()))
      rest += text.substr(static_cast<size_t>(taken - textAt));
  } else {
    rest = text;
  }
  rest += after;
  return howItEnded(parser, listener, session.status, rest, restAt, final, session.shift);
}

} // namespace

ReadOutcome feedExpat(ExpatSession& session, std::string_view text, bool final,
                      const std::function<bool(size_t)>& progress) {
  if (session.status == XML_STATUS_OK)
    session.status = feed(session.parser.get(), text, final, session.sizes, progress);
  session.fed += text.size();
  return partEnded(session, text, {}, final);
}

ReadOutcome expatFailure(ExpatSession& session, std::string_view text, std::string_view after) {
  return partEnded(session, text, after, false);
}

} // namespace tbx2glossary::detail
