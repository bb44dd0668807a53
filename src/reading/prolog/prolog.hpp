#pragma once

#include "reading/input/input.hpp"
#include "reading/outcome/outcome.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tbx2glossary::detail {

// Finds the root element's start tag. Everything before it is passed over: a byte-order mark,
// whitespace, stray text, comments, processing instructions and a document type declaration;
// only the XML declaration is checked, by its grammar. A byte of stray text that is never a
// character of XML (a control character other than tab, LF and CR: a zero byte, say) shows
// binary data and fails there; a file whose first bytes show UTF-16 or UTF-32 fails at its
// start. On success the outcome is ok and root is its offset. When declared is given, it gets
// the names of the general entities that the document type declaration's internal subset
// declares: they are never expanded, but a message about a reference to one can say so.
ReadOutcome findRoot(std::string_view data, size_t& root,
                     std::vector<std::string>* declared = nullptr);

// findRoot over input as it is pulled, chunk bytes at a time: the prolog is read as the bytes
// come, in a few small records whatever its length, and the outcome, the root, its position
// and the names declared are those findRoot gives over the whole input, however the pulls cut
// it. On success doc holds the bytes pulled from the root's "<" on and start is the position
// of that "<"; on a failure the outcome says where, and doc is empty. Reading stops as soon as
// what follows cannot change the outcome. Allocation may throw std::bad_alloc.
ReadOutcome findRootInInput(Input& input, std::string& doc, Position& start,
                            std::vector<std::string>* declared, std::size_t chunk);

} // namespace tbx2glossary::detail
