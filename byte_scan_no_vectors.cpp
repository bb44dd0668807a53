#include "byte_scan.hpp"

// For processors the program has no vector form for.
const ByteScan& vectorScan() { return plainScan(); }
