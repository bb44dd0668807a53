#pragma once

// The scans with SSE2, which every x86-64 processor has: 16 bytes a step.

#include "reading/fast/byte_scan.hpp"
#include "reading/fast/byte_scan_plain.hpp"

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace tbx2glossary::detail {

struct Sse2Scan {
  static constexpr size_t width = 16;

  static __m128i load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }

  static unsigned bits(__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }

  static size_t find(const char* p, size_t n, const Stops& s) {
    const __m128i a = _mm_set1_epi8(s.a), b = _mm_set1_epi8(s.b), c = _mm_set1_epi8(s.c),
                  d = _mm_set1_epi8(s.d);
    const __m128i space = _mm_set1_epi8(0x20), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n');
    const __m128i keep = s.tabAndLf ? _mm_setzero_si128() : _mm_set1_epi8(-1);
    size_t i = 0;
    for (; i + width <= n; i += width) {
      const __m128i v = load(p + i);
      // Bytes below 0x20 and, compared as signed, every byte from 0x80 on; tab and LF kept
      // unless they stop the scan.
      const __m128i white =
          _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)), keep);
      const __m128i odd = _mm_andnot_si128(white, _mm_cmplt_epi8(v, space));
      const __m128i named = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
      if (const unsigned found = bits(_mm_or_si128(odd, named)))
        return i + static_cast<size_t>(std::countr_zero(found));
    }
    return i + PlainScan::find(p + i, n - i, s);
  }

  // The bytes of counts (each 0 to 255) added up.
  static std::uint64_t total(__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }

  static std::uint64_t lineEnds(const char* p, size_t n) {
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    std::uint64_t ends = 0;
    size_t i = 0;
    // Each LF and each CR, less the CRs an LF follows (the next byte is read too), counted in
    // the bytes of two vectors for up to 255 steps at a time.
    while (i + width < n) {
      __m128i more = _mm_setzero_si128(), less = _mm_setzero_si128();
      for (int step = 0; step < 255 && i + width < n; ++step, i += width) {
        const __m128i v = load(p + i), next = load(p + i + 1);
        const __m128i crs = _mm_cmpeq_epi8(v, cr);
        more = _mm_sub_epi8(more, _mm_or_si128(crs, _mm_cmpeq_epi8(v, lf)));
        less = _mm_sub_epi8(less, _mm_and_si128(crs, _mm_cmpeq_epi8(next, lf)));
      }
      ends += total(more) - total(less);
    }
    return ends + PlainScan::lineEnds(p + i, n - i);
  }
};

} // namespace tbx2glossary::detail
