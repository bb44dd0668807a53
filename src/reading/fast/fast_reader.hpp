#pragma once

// The fast reader: it reads the common shape of a term base (UTF-8 text, elements with
// ASCII names, attributes, the predefined and numeric references, CDATA sections, comments and
// processing instructions) straight into the binding, checking on the way everything expat
// checks on the same bytes. At the first thing it does not know, or that may be a fault of
// the document, it says it is not sure, and the stretch is expat's to read again from its
// start: its failures, their lines and messages, are expat's alone.

#include "reading/events/events.hpp"
#include "reading/outcome/outcome.hpp"

#include <cstddef>
#include <functional>
#include <string_view>

namespace tbx2glossary::detail {

struct FastReading {
  // Not finished: not sure, and what the binding holds is to be thrown away.
  bool finished = false;
  // When finished: the bytes of text read, up to where reading stopped, and how it ended
  // (complete, cancelled, or out of memory). Not finished, of a part (readFastPart): the bytes
  // of text the events told stand for, up to a token's start or a point in text.
  size_t read = 0;
  ReadOutcome outcome;
};

// Reads lead (start tags that put the reader where the stretch begins; not part of the
// document), then text, to the end of the document. The event offsets and positions told are those
// expat's reading would give. plainScan: scan byte by byte, as on a processor without vectors. tick
// hears now and then that reading goes on, and says whether to go on.
FastReading readFast(EventListener& listener, std::string_view lead, std::string_view text,
                     bool plainScan, const std::function<bool()>& tick);

// Reads text, a part of a stretch read part after part (by this reader or a parser), to its
// end, which is no fault: the events stand as the reading before it left them, the elements
// open there in listener.open, and the event offsets count from listener.watch's base. Positions
// told count from at, where text's first byte stands. Not finished when it is not sure: the
// events then told stand for the bytes of text up to FastReading::read, from which a parser
// may read on. A part that ends inside a token is not sure of it; one that ends in text must
// not end in a CR, a ']' or a character cut short.
FastReading readFastPart(EventListener& listener, std::string_view text, Position at,
                         bool plainScan);

} // namespace tbx2glossary::detail
