#pragma once

// What binding.cpp calls out of line (binding_apart.cpp).

#include "reading/events/binding.hpp"

namespace tbx2glossary::detail {

// A termGrp (or a <tig> read as one) ends, its terms read apart (TermChoice First, Preferred):
// its term and note become the language set's where the set holds no term yet, or, Preferred,
// it is the first preferred.
void endGroupApart(Binding& b);

// The end of a field that is not plain text of a record (Binding::fieldKind).
void endField(Binding& b);

} // namespace tbx2glossary::detail
