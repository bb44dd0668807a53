#pragma once

// The conversion core as the front ends see it, and all they call: one conversion of a term
// base (convertTermBase: the FrontEnd a front end fills, the Conversion it asks for, the
// RunReport it gets), the rows and records it is handed, and every word a front end shows
// around a run. The console program and the page include this header alone; the headers it
// includes hold what they call, and the reading's own records stay inside the core
// (tests/public_header.cpp holds it to that).

#include "conversion/conversion.hpp"
#include "words/failures.hpp"
#include "words/notices.hpp"
#include "words/numbers.hpp"
#include "words/page_words.hpp"
