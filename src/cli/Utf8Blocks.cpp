#include "Utf8Blocks.h"

#include "kernels/Dispatch.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#endif

namespace cli {

namespace {

[[maybe_unused]] constexpr std::uint64_t HighBits = 0x8080808080808080ull; // the SWAR path only (no SSE2)

/// Bytes of the UTF-8 sequence that `lead` begins, 0 when it begins none.
inline int sequenceLength(unsigned char lead) {
    if (lead < 0xC2)
        return lead < 0x80 ? 1 : 0;
    if (lead <= 0xDF)
        return 2;
    if (lead <= 0xEF)
        return 3;
    return lead <= 0xF4 ? 4 : 0;
}

/// Whether the `n` bytes at `p` (2 <= n <= the sequence's length) begin a well-formed sequence.
inline bool validPrefix(const unsigned char* p, qsizetype n) {
    const unsigned char lead = p[0];
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < low || p[1] > high)
        return false;
    for (qsizetype i = 2; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return false;
    return true;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TAVROLIN_SSSE3 1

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

bool haveSsse3() {
    return kernels::chosen().ssse3;
}

/// Encodes eight units at a time while all eight are below U+0800, one or two bytes each, with
/// one shuffle; writes up to 16 bytes at `o` per eight units. Returns where it stopped.
__attribute__((target("ssse3"))) const char16_t* encodeTwoByteRun(const char16_t* s, const char16_t* end,
                                                                  unsigned char*& out) {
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
__attribute__((target("ssse3"))) const unsigned char*
decodeTwoByteRun(const unsigned char* p, const unsigned char* end, char16_t*& out) {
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
#endif

} // namespace

LosslessUtf8Decoder::LosslessUtf8Decoder() {
    // Built once: decoders are made for every piece a worker converts.
    static const std::array<char16_t, 128> high = [] {
        char bytes[128];
        for (int i = 0; i < 128; ++i)
            bytes[i] = char(0x80 + i);
        QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
        const QString text = cp1251.decode(QByteArrayView(bytes, 128));
        std::array<char16_t, 128> table{};
        for (int i = 0; i < 128; ++i)
            table[size_t(i)] = i < text.size() ? text[i].unicode() : char16_t(0xFFFD);
        return table;
    }();
    std::copy(high.begin(), high.end(), m_high);
}

const unsigned char* LosslessUtf8Decoder::decodeRun(const unsigned char* p, const unsigned char* end,
                                                    char16_t*& out, bool last) const {
    char16_t* o = out;
    while (p < end) {
        if (end - p >= 16) {
#if defined(__SSE2__)
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(v) == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
                p += 16;
                o += 16;
                continue;
            }
#else
            std::uint64_t a, b;
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + 8, 8);
            if (((a | b) & HighBits) == 0) {
                for (int k = 0; k < 16; ++k)
                    o[k] = p[k];
                p += 16;
                o += 16;
                continue;
            }
#endif
#if defined(TAVROLIN_SSSE3)
            // Cyrillic mixed with ASCII: 16 bytes at a time up to the first longer or broken
            // sequence, which the code below takes.
            if (haveSsse3()) {
                p = decodeTwoByteRun(p, end, o);
                if (p == end)
                    break;
            }
#endif
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            *o++ = c;
            ++p;
            continue;
        }
        const int need = sequenceLength(c);
        const qsizetype have = need < end - p ? need : end - p;
        if (need == 0 || (have >= 2 && !validPrefix(p, have))) {
            *o++ = m_high[c - 0x80];
            ++p;
            continue;
        }
        if (have < need) {
            if (!last)
                break;
            *o++ = m_high[c - 0x80];
            ++p;
            continue;
        }
        if (need == 2) {
            *o++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
        } else if (need == 3) {
            *o++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        } else {
            const char32_t u =
                ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *o++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
            *o++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
        }
        p += need;
    }
    out = o;
    return p;
}

char16_t* LosslessUtf8Decoder::decode(QByteArrayView bytes, char16_t* out, bool last) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    // A sequence cut by the last block is completed a byte at a time.
    while (m_carried > 0 && p < end) {
        m_carry[m_carried++] = *p++;
        const unsigned char* stop = decodeRun(m_carry, m_carry + m_carried, out, false);
        const int rest = int(m_carry + m_carried - stop);
        std::memmove(m_carry, stop, size_t(rest));
        m_carried = rest;
    }
    if (m_carried > 0) {
        if (last) {
            decodeRun(m_carry, m_carry + m_carried, out, true);
            m_carried = 0;
        }
        return out;
    }
    const unsigned char* stop = decodeRun(p, end, out, last);
    m_carried = int(end - stop);
    std::memcpy(m_carry, stop, size_t(m_carried));
    return out;
}

char* Utf8Encoder::encode(QStringView text, char* out) {
    const char16_t* s = text.utf16();
    const char16_t* end = s + text.size();
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (m_high && s < end) {
        const char16_t high = m_high;
        m_high = 0;
        if (*s >= 0xDC00 && *s <= 0xDFFF) {
            const char32_t u = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (*s - 0xDC00);
            *o++ = (unsigned char)(0xF0 | (u >> 18));
            *o++ = (unsigned char)(0x80 | ((u >> 12) & 0x3F));
            *o++ = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
            *o++ = (unsigned char)(0x80 | (u & 0x3F));
            ++s;
        } else {
            *o++ = 0xEF;
            *o++ = 0xBF;
            *o++ = 0xBD;
        }
    }
    while (s < end) {
        if (end - s >= 16) {
#if defined(__SSE2__)
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
            const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(short(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
                s += 16;
                o += 16;
                continue;
            }
#else
            std::uint64_t a, b;
            std::memcpy(&a, s, 8);
            std::memcpy(&b, s + 4, 8);
            if (((a | b) & 0xFF80FF80FF80FF80ull) == 0) {
                for (int k = 0; k < 8; ++k)
                    o[k] = (unsigned char)s[k];
                s += 8;
                o += 8;
                continue;
            }
#endif
        }
        // Letters below U+0800 (Cyrillic among them) mixed with ASCII: one or two bytes each,
        // without a branch between the two.
#if defined(TAVROLIN_SSSE3)
        if (haveSsse3())
            s = encodeTwoByteRun(s, end, o);
#endif
        const char16_t* const mixedEnd = end - s > 16 ? s + 16 : end;
        while (s < mixedEnd && *s < 0x800) {
            const char16_t u = *s++;
            const unsigned lead = 0xC0 | (u >> 6);
            const unsigned next = 0x80 | (u & 0x3F);
            const unsigned two =
                std::endian::native == std::endian::little ? lead | (next << 8) : (lead << 8) | next;
            const unsigned one = std::endian::native == std::endian::little ? u : unsigned(u) << 8;
            // Masks, not a choice: the compiler would branch, and mispredict at every word's end.
            const unsigned isTwo = unsigned(u >= 0x80);
            const unsigned mask = 0u - isTwo;
            const std::uint16_t bytes = std::uint16_t((one & ~mask) | (two & mask));
            std::memcpy(o, &bytes, 2); // the lead byte first; an ASCII one's second byte is spare
            o += 1 + isTwo;
        }
        if (s == end || *s < 0x800)
            continue;
        const char16_t c = *s++;
        if (c < 0x80) {
            *o++ = (unsigned char)c;
        } else if (c < 0x800) {
            *o++ = (unsigned char)(0xC0 | (c >> 6));
            *o++ = (unsigned char)(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *o++ = (unsigned char)(0xE0 | (c >> 12));
            *o++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            *o++ = (unsigned char)(0x80 | (c & 0x3F));
        } else if (c <= 0xDBFF && s == end) {
            m_high = c;
        } else if (c <= 0xDBFF && *s >= 0xDC00 && *s <= 0xDFFF) {
            const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (*s++ - 0xDC00);
            *o++ = (unsigned char)(0xF0 | (u >> 18));
            *o++ = (unsigned char)(0x80 | ((u >> 12) & 0x3F));
            *o++ = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
            *o++ = (unsigned char)(0x80 | (u & 0x3F));
        } else {
            *o++ = 0xEF;
            *o++ = 0xBF;
            *o++ = 0xBD;
        }
    }
    return reinterpret_cast<char*>(o);
}

char* Utf8Encoder::finish(char* out) {
    if (!m_high)
        return out;
    m_high = 0;
    auto* o = reinterpret_cast<unsigned char*>(out);
    *o++ = 0xEF;
    *o++ = 0xBF;
    *o++ = 0xBD;
    return reinterpret_cast<char*>(o);
}

} // namespace cli
