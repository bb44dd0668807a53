#pragma once

#include "reading/outcome/outcome.hpp"
#include "reading/read_settings.hpp"

#include <string>
#include <string_view>
#include <vector>

// Finds the root element's start tag. Everything before it is passed over: a byte-order mark,
// whitespace, stray text, comments, processing instructions and a document type declaration;
// only the XML declaration is checked, by its grammar. On success the outcome is ok and root
// is its offset. When declared is given, it gets the names of the general entities that the
// document type declaration's internal subset declares: they are never expanded, but a
// message about a reference to one can say so.
// advice words how to convert a file in another encoding.
ReadOutcome findRoot(std::string_view data, size_t& root,
                     std::vector<std::string>* declared = nullptr,
                     ConversionAdvice advice = nullptr);
