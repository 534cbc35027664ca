#pragma once

#include "kernels/Dispatch.h"

#include <QtGlobal>

namespace kernels {

/// Whether a unit is a combining mark of the block U+0300 to U+036F.
constexpr bool isCombiningMark(char16_t c) {
    return c >= 0x300 && c <= 0x36F;
}

namespace detail {
qsizetype firstMarkPlain(const char16_t* s, qsizetype n);
#if TAVROLIN_BUILT_SSE2
qsizetype firstMarkSse2(const char16_t* s, qsizetype n);
#endif
} // namespace detail

/// The first position in s[0, n) of a combining mark, or n, by the form chosen for the process,
/// once for the whole range. Every run's source is searched so: a text without marks passes 32
/// units a step. Inline, as the walk asks it of every stretch it copies outside ASCII blocks.
inline qsizetype firstMark(const char16_t* s, qsizetype n) {
#if TAVROLIN_BUILT_SSE2
    if (chosen().sse2)
        return detail::firstMarkSse2(s, n);
#endif
    return detail::firstMarkPlain(s, n);
}

/// The same by one form (one that runs(form); another gives the plain one): for the tests.
qsizetype firstMarkAs(Form form, const char16_t* s, qsizetype n);

} // namespace kernels
