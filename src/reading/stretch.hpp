#pragma once

// A stretch of the document, read by the fast reader, and by expat where ours is not
// sure: the unit a piece's reading, or a reading in one pass, is made of.

#include "reading/events/events.hpp"
#include "reading/outcome/outcome.hpp"
#include "reading/read_settings.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

// Sets listener up for a reading of the document: records into martif, the rows settings
// chooses, a root of any name taken where its probes say so, and the entities the document type
// declaration declares (none when null), for the messages.
void beginReading(EventListener& listener, Martif& martif, const ReadSettings& settings,
                  const std::vector<std::string>* declared);

// Reads lead (start tags that put the reader where the stretch begins; not part of the
// document), then text, telling the listener. final: text runs to the
// document's end; else the stretch is read as far as text goes, and text's end is no fault. The
// outcome's line and column count from lead's start. progress, when given, hears now and then how
// many bytes of text are read and will not be read again, and says whether to read on: when it says
// no, the stretch ends there as if stopped. Once the fast reader has finished a stretch, it
// is not read again; until then, progress hears 0.
ReadOutcome readStretch(EventListener& listener, std::string_view lead, std::string_view text,
                        bool final, const ReadSettings& settings,
                        const std::function<bool(size_t)>& progress = {});

} // namespace tbx2glossary::detail
