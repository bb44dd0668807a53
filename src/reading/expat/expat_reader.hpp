#pragma once

#include "reading/chunk_sizes.hpp"
#include "reading/events/events.hpp"
#include "reading/outcome/outcome.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace tbx2glossary::detail {

// Runs one expat parser, telling its listener, over a stretch of the document: first lead (start
// tags that put it where the stretch begins; not part of the document), then text. The outcome's
// line and column count from the parser's start, lead included. progress, when given, hears after
// each slice how many bytes of text the parser is past, and says whether to read on: when it says
// no, the stretch ends there as if stopped. sizes gives the slices expat is fed in and the bound on
// its buffer.
ReadOutcome readWithExpat(EventListener& listener, std::string_view lead, std::string_view text,
                          bool final, const ChunkSizes& sizes = {},
                          const std::function<bool(size_t)>& progress = {});

// One expat parser kept over a stretch whose text comes in parts, fed one after the other, so
// that no part need be held once it is fed.
struct ExpatSession;
struct ExpatSessionEnd {
  void operator()(ExpatSession* session) const;
};
using ExpatReading = std::unique_ptr<ExpatSession, ExpatSessionEnd>;

// A parser telling its listener, given lead first (start tags that put it where the stretch begins;
// lead must outlive it). Null when memory runs out.
ExpatReading startExpat(EventListener& listener, std::string_view lead, const ChunkSizes& sizes);

// A parser that goes on where an earlier one of the same stretch was, at a point between tokens
// that it was told of (its events told, the binding's state as they left it): lead, the start
// tags of the elements open there (it must outlive the parser), puts it there without telling
// the events again, and its positions are told as the earlier parser's were, the point
// standing at `at`.
ExpatReading resumeExpat(EventListener& listener, std::string_view lead, const ChunkSizes& sizes,
                         Position at);

// Where the parser stands, as the stretch's first parser counts: after a part fed, at the start
// of the token it holds unfinished.
Position expatPosition(const ExpatSession& session);

// The bytes of the token the parser holds unfinished after a part fed, from its first byte:
// those it is not past (expatPending); empty when it holds none, or keeps no buffer of them.
std::string_view expatPendingToken(const ExpatSession& session);

// Feeds the stretch's next part of text. final: text runs to the document's end. Once the
// outcome is not ok, or the events have stopped, the reading is over. Line and column count
// from the parser's start, lead included. A fault is worded as one pass words it, however
// many parts before its token began.
ReadOutcome feedExpat(ExpatSession& session, std::string_view text, bool final,
                      const std::function<bool(size_t)>& progress = {});

// The fault that the last part fed, text, ended at, worded again with after, the bytes that
// follow text in the document: a message reads on from a fault a few characters.
ReadOutcome expatFailure(ExpatSession& session, std::string_view text, std::string_view after);

// Whether the parser stands between tokens, or in text, after a part fed (or its lead) read
// without a fault: it holds no token unfinished and is not inside a CDATA section, so that
// another reader may go on from there.
bool expatBetweenTokens(const ExpatSession& session);

// The bytes of text fed that the parser is not past: a token left unfinished, which expat
// scans again from its start with each part fed.
size_t expatPending(const ExpatSession& session);

} // namespace tbx2glossary::detail
