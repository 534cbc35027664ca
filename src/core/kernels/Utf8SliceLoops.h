#pragma once

// The slice converters' loops, shared by their forms (Utf8SlicesPlain.cpp, Utf8SlicesSse2.cpp,
// Utf8SlicesSsse3.cpp): each form gives the steps that take many units at once, and the loops
// take the rest a sequence at a time. Included by those files only; everything here has internal
// linkage, so that each form's loop is built with that form's instruction set.

#include "kernels/Dispatch.h"

#include <QtGlobal>

#include <bit>
#include <cstdint>
#include <cstring>

namespace kernels::detail {

/// One form of the converters.
struct Utf8Kernel {
    /// Decodes [p, end) at `out` up to a sequence cut by `end` (with `last`, to `end`) and
    /// returns where it stopped; `high` holds Windows-1251's characters of the bytes 0x80 to 0xFF.
    const unsigned char* (*decode)(const char16_t* high, const unsigned char* p, const unsigned char* end,
                                   char16_t*& out, bool last);
    /// Encodes [s, end) at `out` and returns the end of what it wrote; a high surrogate at the end
    /// goes to `high`.
    unsigned char* (*encode)(const char16_t* s, const char16_t* end, unsigned char* out, char16_t& high);
};

extern const Utf8Kernel PlainUtf8;
#if TAVROLIN_BUILT_SSE2
extern const Utf8Kernel Sse2Utf8;
#endif
#if TAVROLIN_BUILT_SSSE3 && TAVROLIN_BUILT_SSE2
extern const Utf8Kernel Ssse3Utf8;
#endif

namespace {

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

/// The decoder's loop. Steps::asciiBytes(p, o): when the 16 bytes at p are ASCII, writes their
/// units at o and returns true. With Steps::TwoByteRuns, Steps::twoByteBytes(p, end, o) decodes
/// ASCII and well-formed two-byte sequences up to the first other byte and returns where it
/// stopped, moving o.
template <class Steps>
TAVROLIN_KERNEL_INLINE const unsigned char* decodeLoop(const char16_t* high, const unsigned char* p,
                                                       const unsigned char* end, char16_t*& out, bool last) {
    char16_t* o = out;
    while (p < end) {
        if (end - p >= 16) {
            if (Steps::asciiBytes(p, o)) {
                p += 16;
                o += 16;
                continue;
            }
            if constexpr (Steps::TwoByteRuns) {
                // Cyrillic mixed with ASCII: 16 bytes at a time up to the first longer or broken
                // sequence, which the code below takes.
                p = Steps::twoByteBytes(p, end, o);
                if (p == end)
                    break;
            }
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
            *o++ = high[c - 0x80];
            ++p;
            continue;
        }
        if (have < need) {
            if (!last)
                break;
            *o++ = high[c - 0x80];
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

/// The four bytes of a code point beyond the BMP.
inline unsigned char* putFourBytes(unsigned char* o, char32_t u) {
    *o++ = (unsigned char)(0xF0 | (u >> 18));
    *o++ = (unsigned char)(0x80 | ((u >> 12) & 0x3F));
    *o++ = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
    *o++ = (unsigned char)(0x80 | (u & 0x3F));
    return o;
}

/// U+FFFD, for a lone surrogate.
inline unsigned char* putReplacement(unsigned char* o) {
    *o++ = 0xEF;
    *o++ = 0xBF;
    *o++ = 0xBD;
    return o;
}

/// The encoder's loop. Steps::asciiUnits(s, o): when the units at s (16 or more of them) begin
/// with ASCII, writes the bytes of some and returns how many, else 0. With Steps::TwoByteRuns,
/// Steps::twoByteUnits(s, end, o) encodes units below U+0800 eight at a time and returns where
/// it stopped, moving o.
template <class Steps>
TAVROLIN_KERNEL_INLINE unsigned char* encodeLoop(const char16_t* s, const char16_t* end, unsigned char* o,
                                                 char16_t& high) {
    while (s < end) {
        if (end - s >= 16) {
            if (const int ascii = Steps::asciiUnits(s, o)) {
                s += ascii;
                o += ascii;
                continue;
            }
        }
        // Letters below U+0800 (Cyrillic among them) mixed with ASCII: one or two bytes each,
        // without a branch between the two.
        if constexpr (Steps::TwoByteRuns)
            s = Steps::twoByteUnits(s, end, o);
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
        if (c < 0xD800 || c > 0xDFFF) {
            *o++ = (unsigned char)(0xE0 | (c >> 12));
            *o++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            *o++ = (unsigned char)(0x80 | (c & 0x3F));
        } else if (c <= 0xDBFF && s == end) {
            high = c;
        } else if (c <= 0xDBFF && *s >= 0xDC00 && *s <= 0xDFFF) {
            o = putFourBytes(o, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (*s++ - 0xDC00));
        } else {
            o = putReplacement(o);
        }
    }
    return o;
}

} // namespace

} // namespace kernels::detail
