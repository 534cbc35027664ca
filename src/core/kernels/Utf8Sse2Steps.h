#pragma once

// The slice converters' steps with SSE2, ASCII sixteen bytes or units at a time: the SSE2 form's
// and, under its own, the SSSE3 form's. For those two files only; internal linkage.

#include "kernels/Dispatch.h"

#if TAVROLIN_BUILT_SSE2
#include <emmintrin.h>

namespace kernels::detail {

namespace {

struct Sse2Steps {
    static constexpr bool TwoByteRuns = false;

    static bool asciiBytes(const unsigned char* p, char16_t* o) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(v) != 0)
            return false;
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
        return true;
    }

    static int asciiUnits(const char16_t* s, unsigned char* o) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
        const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(short(0xFF80)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
            return 0;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
        return 16;
    }
};

} // namespace

} // namespace kernels::detail

#endif
