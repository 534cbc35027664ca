// The slice converters with SSSE3: ASCII as with SSE2, and Cyrillic mixed with ASCII, one or
// two bytes a unit, sixteen bytes or eight units a step through one shuffle. Built for SSSE3
// alone (its target attribute); the processor's support is asked by Dispatch.
#include "kernels/Utf8SliceLoops.h"
#include "kernels/Utf8Sse2Steps.h"

#if TAVROLIN_BUILT_SSSE3 && TAVROLIN_BUILT_SSE2
#include <tmmintrin.h>

#include <bit>

#define TAVROLIN_SSSE3 __attribute__((target("ssse3")))

namespace kernels::detail {

namespace {

/// Per mask of the ASCII units among eight (bit k: unit k), the shuffle that takes the bytes of
/// their 16-bit forms (unit k's lead byte at 2k, its second at 2k + 1) without the second bytes
/// of the ASCII units.
struct TwoByteShuffles {
    alignas(16) unsigned char mask[256][16];
    unsigned char length[256];
    TwoByteShuffles() {
        for (int ascii = 0; ascii < 256; ++ascii) {
            int n = 0;
            for (int k = 0; k < 8; ++k) {
                mask[ascii][n++] = (unsigned char)(2 * k);
                if (!(ascii >> k & 1))
                    mask[ascii][n++] = (unsigned char)(2 * k + 1);
            }
            length[ascii] = (unsigned char)n;
            for (; n < 16; ++n)
                mask[ascii][n] = 0x80; // a zero byte, overwritten by what follows
        }
    }
};

const TwoByteShuffles& twoByteShuffles() {
    static const TwoByteShuffles shuffles;
    return shuffles;
}

/// Encodes eight units at a time while all eight are below U+0800, one or two bytes each, with
/// one shuffle; writes up to 16 bytes at `o` per eight units. Returns where it stopped.
TAVROLIN_SSSE3 const char16_t* encodeTwoByteRun(const char16_t* s, const char16_t* end, unsigned char*& out) {
    const TwoByteShuffles& shuffles = twoByteShuffles();
    unsigned char* o = out;
    const __m128i zero = _mm_setzero_si128();
    while (end - s >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xF800))), zero)) !=
            0xFFFF)
            break;
        const __m128i isAscii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), zero);
        // lead = 0xC0 | u >> 6 in the low byte, next = 0x80 | u & 0x3F in the high byte
        const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
        const __m128i next =
            _mm_slli_epi16(_mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80)), 8);
        const __m128i two = _mm_or_si128(lead, next);
        const __m128i both = _mm_or_si128(_mm_and_si128(isAscii, v), _mm_andnot_si128(isAscii, two));
        const int ascii = _mm_movemask_epi8(_mm_packs_epi16(isAscii, zero)) & 0xFF;
        const __m128i packed =
            _mm_shuffle_epi8(both, _mm_load_si128(reinterpret_cast<const __m128i*>(shuffles.mask[ascii])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), packed);
        o += shuffles.length[ascii];
        s += 8;
    }
    out = o;
    return s;
}

/// Per mask of the units kept among eight 16-bit lanes (bit k: lane k), the shuffle that moves
/// the kept lanes to the front in their order.
struct UnitCompactions {
    alignas(16) unsigned char mask[256][16];
    unsigned char length[256];
    UnitCompactions() {
        for (int kept = 0; kept < 256; ++kept) {
            int n = 0;
            for (int k = 0; k < 8; ++k) {
                if (kept >> k & 1) {
                    mask[kept][n++] = (unsigned char)(2 * k);
                    mask[kept][n++] = (unsigned char)(2 * k + 1);
                }
            }
            length[kept] = (unsigned char)(n / 2);
            for (; n < 16; ++n)
                mask[kept][n] = 0x80; // a zero unit, overwritten by what follows
        }
    }
};

const UnitCompactions& unitCompactions() {
    static const UnitCompactions compactions;
    return compactions;
}

/// Decodes ASCII and well-formed two-byte sequences 16 bytes at a time, up to the first byte that
/// begins neither or into the last 16 bytes, and returns where it stopped: the scalar code goes on
/// from there. Reads 17 bytes a step; writes 16 units at `out` a step but moves it only by the
/// units of the bytes taken, so it writes no further than `out` + (`end` - `p`).
TAVROLIN_SSSE3 const unsigned char* decodeTwoByteRun(const unsigned char* p, const unsigned char* end,
                                                     char16_t*& out) {
    const UnitCompactions& compactions = unitCompactions();
    char16_t* o = out;
    const __m128i zero = _mm_setzero_si128();
    // 1 when the last step's 16th byte was a lead: its continuation, this step's first byte, is
    // decoded already. So a step is always 16 bytes and the next load need not wait for the
    // bytes of this one.
    unsigned carried = 0;
    while (end - p > 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        if (high == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
            p += 16;
            o += 16;
            continue;
        }
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        // As signed bytes, continuations 0x80..0xBF lie below -64 and the leads 0xC2..0xDF of
        // two-byte sequences in -62..-33.
        const __m128i isLead = _mm_andnot_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(0xDF))),
                                                _mm_cmpgt_epi8(v, _mm_set1_epi8(char(0xC1))));
        const unsigned lead = unsigned(_mm_movemask_epi8(isLead));
        const __m128i nextBound = _mm_set1_epi8(char(0xC0));
        const unsigned next = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, nextBound)));
        const unsigned nextAfter = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(after, nextBound)));
        // The scalar code's bytes: any other above 0x7F (C0, C1, the lead of a longer sequence),
        // a continuation after no lead, a lead before no continuation.
        const unsigned stop = (high & ~(next | lead)) | (next & ~(lead << 1 | carried)) | (lead & ~nextAfter);
        const int n = stop == 0 ? 16 : std::countr_zero(stop);
        // The units' low and high bytes at the first byte of each sequence: an ASCII byte itself,
        // a lead's five bits with the six of the byte after. The shuffle drops the continuations.
        const __m128i twoLow = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi8(0x03)), 6),
                                            _mm_and_si128(after, _mm_set1_epi8(0x3F)));
        const __m128i lowBytes = _mm_or_si128(_mm_and_si128(isLead, twoLow), _mm_andnot_si128(isLead, v));
        const __m128i highBytes =
            _mm_and_si128(isLead, _mm_and_si128(_mm_srli_epi16(v, 2), _mm_set1_epi8(0x07)));
        const unsigned kept = ~next & ((1u << n) - 1);
        const unsigned char* const lowMask = compactions.mask[kept & 0xFF];
        const unsigned char* const highMask = compactions.mask[kept >> 8];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm_shuffle_epi8(_mm_unpacklo_epi8(lowBytes, highBytes),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(lowMask))));
        o += compactions.length[kept & 0xFF];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm_shuffle_epi8(_mm_unpackhi_epi8(lowBytes, highBytes),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(highMask))));
        o += compactions.length[kept >> 8];
        if (stop != 0) {
            out = o;
            return p + n;
        }
        p += 16;
        carried = lead >> 15;
    }
    out = o;
    return p + carried;
}

struct Ssse3Steps : Sse2Steps {
    static constexpr bool TwoByteRuns = true;

    TAVROLIN_SSSE3 static const unsigned char* twoByteBytes(const unsigned char* p, const unsigned char* end,
                                                            char16_t*& o) {
        return decodeTwoByteRun(p, end, o);
    }

    TAVROLIN_SSSE3 static const char16_t* twoByteUnits(const char16_t* s, const char16_t* end,
                                                       unsigned char*& o) {
        return encodeTwoByteRun(s, end, o);
    }
};

TAVROLIN_SSSE3 const unsigned char* decodeSsse3(const char16_t* high, const unsigned char* p,
                                                const unsigned char* end, char16_t*& out, bool last) {
    return decodeLoop<Ssse3Steps>(high, p, end, out, last);
}

TAVROLIN_SSSE3 unsigned char* encodeSsse3(const char16_t* s, const char16_t* end, unsigned char* out,
                                          char16_t& high) {
    return encodeLoop<Ssse3Steps>(s, end, out, high);
}

} // namespace

const Utf8Kernel Ssse3Utf8 = {decodeSsse3, encodeSsse3};

} // namespace kernels::detail

#endif
