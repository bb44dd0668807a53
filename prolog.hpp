#pragma once

#include "failures.hpp"

#include <string_view>

// Finds the root element's start tag. Everything before it is passed over: a byte-order mark,
// whitespace, stray text, comments, processing instructions and a document type declaration;
// only the XML declaration is checked. On success the outcome is ok and root is its offset.
ReadOutcome findRoot(std::string_view data, size_t& root);
