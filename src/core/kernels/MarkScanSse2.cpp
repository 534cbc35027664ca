// The search for combining marks, eight units a vector.
#include "kernels/MarkScan.h"

#if TAVROLIN_BUILT_SSE2
#include <emmintrin.h>

#include <bit>

namespace kernels::detail {

namespace {

/// The mask of the marks among the eight units at s, two bits a unit. x - 0x300 < 0x70 unsigned
/// is x + 0x7D00 < -0x8000 + 0x70 signed: two instructions a vector.
inline __m128i marks(const char16_t* s) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    return _mm_cmplt_epi16(_mm_add_epi16(x, _mm_set1_epi16(0x7D00)), _mm_set1_epi16(short(-0x8000 + 0x70)));
}

} // namespace

qsizetype firstMarkSse2(const char16_t* s, qsizetype n) {
    qsizetype i = 0;
    // One test for four vectors; the vector that holds the mark is found after.
    for (; i + 32 <= n; i += 32)
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(marks(s + i), marks(s + i + 8)),
                                           _mm_or_si128(marks(s + i + 16), marks(s + i + 24)))))
            break;
    for (; i + 8 <= n; i += 8)
        if (const int found = _mm_movemask_epi8(marks(s + i)))
            return i + std::countr_zero(unsigned(found)) / 2;
    for (; i < n; ++i)
        if (isCombiningMark(s[i]))
            return i;
    return n;
}

} // namespace kernels::detail

#endif
