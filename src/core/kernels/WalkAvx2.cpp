#include "kernels/WalkAvx2.h"

#if TAVROLIN_BUILT_AVX2

#include <immintrin.h>

namespace kernels::walk {

// Only the functions marked so are built for these instructions, and only called once
// kernels::chosen().avx2 said yes. The header's inline functions they call are inlined into them;
// any copy of those made on its own is built for every processor, as they carry no target.
#define TAVROLIN_ASCII_TARGET __attribute__((target("avx2,bmi,bmi2")))

namespace {

TAVROLIN_ASCII_TARGET inline __m256i load32(const char16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

/// The 32 units at x and y as bytes (saturated), in order.
TAVROLIN_ASCII_TARGET inline __m256i bytesOf(__m256i x, __m256i y) {
    // Packing works within each 128-bit half: the quarters come back in order 0, 2, 1, 3.
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(x, y), 0xD8);
}

/// A table of 16 bytes in both halves, for shuffles that look bytes up by nibble.
TAVROLIN_ASCII_TARGET inline __m256i table(const std::uint8_t* t) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
}

/// The class bits of the bytes `b` by the tables of their low and high nibbles.
TAVROLIN_ASCII_TARGET inline __m256i classesOf(const std::uint8_t* lo, const std::uint8_t* hi, __m256i b) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return _mm256_and_si256(
        _mm256_shuffle_epi8(table(lo), _mm256_and_si256(b, nibble)),
        _mm256_shuffle_epi8(table(hi), _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble)));
}

/// The units of the block at `s` that `classes` mark, as bits; false when one of its units, or
/// of the units after it that its steps may consume, is not ASCII. Reads MaxAdvance - 1 units
/// past the block.
TAVROLIN_ASCII_TARGET inline bool marked(const char16_t* s, const engine::AsciiClasses& classes,
                                         std::uint64_t& units) {
    // The classes read the unit after each; the last step may consume MaxAdvance - 1 past it.
    constexpr int Past = engine::piece::MaxAdvance - 1;
    static_assert(bounds::BlockUnits == 64 && Past >= 2 && Past <= 16 && bounds::BlockReach >= Past);
    __m256i any = _mm256_setzero_si256();
    std::uint64_t found = 0;
    for (int k = 0; k < bounds::BlockUnits; k += 32) {
        const __m256i a0 = load32(s + k);
        const __m256i a1 = load32(s + k + 16);
        const __m256i b0 = load32(s + k + 1);
        const __m256i b1 = load32(s + k + 17);
        any = _mm256_or_si256(any, _mm256_or_si256(_mm256_or_si256(a0, a1), b1));
        const __m256i both = _mm256_and_si256(classesOf(classes.firstLo, classes.firstHi, bytesOf(a0, a1)),
                                              classesOf(classes.nextLo, classes.nextHi, bytesOf(b0, b1)));
        const auto none =
            std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(both, _mm256_setzero_si256())));
        found |= std::uint64_t(~none) << k;
    }
    any = _mm256_or_si256(any, load32(s + bounds::BlockUnits + Past - 16));
    if (!_mm256_testz_si256(any, _mm256_set1_epi16(short(0xFF80))))
        return false;
    units = found;
    return true;
}

/// The oneUnitSteps of the block at `s`, all of whose units are ASCII, into `v`.
TAVROLIN_ASCII_TARGET inline void oneUnitStepsOf(const char16_t* s, const engine::AsciiClasses& classes,
                                                 char16_t* v) {
    static_assert(bounds::BlockUnits == 64);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // Packed in the order of units 0-7, 16-23 | 8-15, 24-31 (and 32 on), which interleaving the
    // low and high bytes at the end puts back.
    const __m256i b0 = _mm256_packus_epi16(load32(s), load32(s + 16));
    const __m256i b1 = _mm256_packus_epi16(load32(s + 32), load32(s + 48));
    const __m256i keep = table(classes.keep);
    __m256i lo0 =
        _mm256_and_si256(b0, _mm256_shuffle_epi8(keep, _mm256_and_si256(_mm256_srli_epi16(b0, 4), nibble)));
    __m256i lo1 =
        _mm256_and_si256(b1, _mm256_shuffle_epi8(keep, _mm256_and_si256(_mm256_srli_epi16(b1, 4), nibble)));
    __m256i hi0 = _mm256_setzero_si256();
    __m256i hi1 = _mm256_setzero_si256();
    const __m256i lift = _mm256_set1_epi8(0x70);
    for (int q = 0; q < classes.changedCount; ++q) {
        const engine::AsciiClasses::Group& g = classes.changed[q];
        const __m256i key = table(g.key);
        const __m256i low = table(g.low);
        const __m256i high = table(g.high);
        // The group's units come to 0x70 to 0x7F, which the shuffle looks up by their low
        // nibble; the others to 0x80 and above, which it gives as 0.
        const __m256i at0 = _mm256_add_epi8(_mm256_xor_si256(b0, key), lift);
        const __m256i at1 = _mm256_add_epi8(_mm256_xor_si256(b1, key), lift);
        lo0 = _mm256_or_si256(lo0, _mm256_shuffle_epi8(low, at0));
        hi0 = _mm256_or_si256(hi0, _mm256_shuffle_epi8(high, at0));
        lo1 = _mm256_or_si256(lo1, _mm256_shuffle_epi8(low, at1));
        hi1 = _mm256_or_si256(hi1, _mm256_shuffle_epi8(high, at1));
    }
    auto store = [](char16_t* to, __m256i x)
                     TAVROLIN_ASCII_TARGET { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), x); };
    store(v, _mm256_unpacklo_epi8(lo0, hi0));
    store(v + 16, _mm256_unpackhi_epi8(lo0, hi0));
    store(v + 32, _mm256_unpacklo_epi8(lo1, hi1));
    store(v + 48, _mm256_unpackhi_epi8(lo1, hi1));
}

/// copyRun in 256-bit moves, where a compiler copies in 128-bit ones. Not forced inline:
/// writeBlock, which calls it, is built for every processor until it is inlined here.
struct WideRunCopier {
    TAVROLIN_ASCII_TARGET void operator()(char16_t* to, const char16_t* from, int n) const {
        static_assert(bounds::RunCopy == 32);
        copy32(to, from);
        for (int k = bounds::RunCopy; k < n; k += bounds::RunCopy)
            [[unlikely]] copy32(to + k, from + k);
    }
    TAVROLIN_ASCII_TARGET static void copy32(char16_t* to, const char16_t* from) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), load32(from));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 16), load32(from + 16));
    }
};

template <bool MayNeedMatcher, class Table, class StepAt>
TAVROLIN_ASCII_TARGET TAVROLIN_KERNEL_INLINE AsciiRun asciiRunAvx2(const char16_t* s, qsizetype pos,
                                                                   qsizetype until, const Table& table,
                                                                   StepAt stepAt, char16_t* out) {
    const engine::AsciiClasses& classes = table.asciiClasses();
    AsciiRun run{out, pos, 0, 0, false};
    while (run.pos <= until) {
        const char16_t* block = s + run.pos;
        std::uint64_t toResolve;
        if (!marked(block, classes, toResolve))
            break;
        alignas(16) char16_t v[bounds::BlockUnits + bounds::RunCopy];
        oneUnitStepsOf(block, classes, v);
        const qint64 before = run.steps;
        int lastStart = 0;
        const int used = writeBlock<MayNeedMatcher>(block, v, toResolve, stepAt, run.out, run.steps,
                                                    lastStart, WideRunCopier{});
        if (run.steps != before)
            run.last = run.pos + lastStart;
        run.pos += used;
        if (used < bounds::BlockUnits) {
            run.partial = used > 0;
            break;
        }
    }
    return run;
}

} // namespace

TAVROLIN_ASCII_TARGET AsciiRun Avx2Blocks::latinAsciiRun(const char16_t* s, qsizetype pos, qsizetype until,
                                                         const engine::CompiledLatinTable& table,
                                                         char16_t* out) {
    const engine::CompiledLatinTable::AsciiResolver resolve = table.asciiResolver();
    return asciiRunAvx2<false>(
        s, pos, until, table, [resolve](const char16_t* p) { return resolve(p); }, out);
}

TAVROLIN_ASCII_TARGET AsciiRun Avx2Blocks::additionalAsciiRun(const char16_t* s, qsizetype pos,
                                                              qsizetype until,
                                                              const engine::CompiledAdditionalTable& table,
                                                              char16_t* out) {
    const engine::CompiledAdditionalTable::AsciiResolver resolve = table.asciiResolver();
    return asciiRunAvx2<true>(
        s, pos, until, table, [resolve](const char16_t* p) { return resolve(p); }, out);
}

} // namespace kernels::walk

#endif
