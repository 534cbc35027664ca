// The search for the first byte that is not plain ASCII, sixteen bytes a vector.
#include "kernels/PlainAscii.h"

#if TAVROLIN_BUILT_SSE2
#include <emmintrin.h>

#include <bit>

namespace kernels::detail {

namespace {

/// The plain ASCII bytes of the sixteen at p, a bit each. As signed bytes the printable ones
/// are 0x20 to 0x7E; those from 0x80 up are negative.
inline unsigned plainOf(const unsigned char* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x7F)));
    const __m128i controls = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))),
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\f')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r'))));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(printable, controls)));
}

} // namespace

qsizetype plainAsciiLengthSse2(const unsigned char* p, qsizetype n) {
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16)
        if (const unsigned plain = plainOf(p + i); plain != 0xFFFF)
            return i + std::countr_one(plain);
    return i + plainAsciiLengthPlain(p + i, n - i);
}

} // namespace kernels::detail

#endif
