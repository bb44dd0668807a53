#pragma once

// The conversion core as the front ends see it: one conversion of a term base (the
// FrontEnd the front end fills, the Conversion it asks for, the RunReport it gets), the rows
// and facts it is handed, and every word a front end shows around a run. The console program
// and the page include this header alone; what it includes holds what they call.

#include "conversion/conversion.hpp"
#include "reading/outcome/messages.hpp"
#include "reading/outcome/summary.hpp"
