#pragma once

// The warnings a run gives after the rows, about what the rows of the term entries read leave
// out or hold otherwise than a person may expect.

#include "termbase/entry_facts.hpp"
#include "termbase/row_choice.hpp"
#include "words/file_names.hpp"
#include "words/warning_topic.hpp"

#include <string>
#include <vector>

namespace tbx2glossary::detail {

struct GlossaryWarning {
  WarningTopic topic = WarningTopic::None;
  std::string text;
};

// The warnings to give after the rows, one line each with its topic, about the term entries
// read as facts tell of them, read with choice. None when there is nothing to warn of.
std::vector<GlossaryWarning> topicalWarnings(const EntryFacts& facts, const FileNames& names,
                                             const RowChoice& choice);

// The words of the warnings topicalWarnings gives, one line each, about the term entries read as
// facts tell of them, read with choice. None when there is nothing to warn of.
std::vector<std::string> glossaryWarnings(const EntryFacts& facts, const FileNames& names = {},
                                          const RowChoice& choice = {});

} // namespace tbx2glossary::detail
