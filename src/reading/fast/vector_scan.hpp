#pragma once

// The widest scans the processor the program is built for has (byte_scan.hpp): SSE2, which
// every x86-64 processor has, else byte by byte. The tests hold the two forms to the same
// results.

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include "reading/fast/byte_scan_sse2.hpp"
#define TBX2GLOSSARY_VECTOR_SCAN Sse2Scan
#else
#include "reading/fast/byte_scan_plain.hpp"
#define TBX2GLOSSARY_VECTOR_SCAN PlainScan
#endif

namespace tbx2glossary::detail {

using VectorScan = TBX2GLOSSARY_VECTOR_SCAN;

} // namespace tbx2glossary::detail

#undef TBX2GLOSSARY_VECTOR_SCAN
