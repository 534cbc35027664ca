#pragma once

// The search for the first byte that is not plain ASCII, which the encoding sniffer passes over
// at the start of a text (text/EncodingSniffer.cpp): an ASCII file is read to its end before
// its encoding is decided, so every byte of it goes through here once. The plain form is the
// reference; the SSE2 form looks at sixteen bytes a step.

#include "kernels/Dispatch.h"

#include <QtGlobal>

namespace kernels {

/// Bytes every candidate encoding reads alike as the same character, and that UTF-16 never
/// starts with two of: tab, line feed, form feed, carriage return and the printable ASCII
/// characters.
constexpr bool isPlainAscii(unsigned char c) {
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

namespace detail {
qsizetype plainAsciiLengthPlain(const unsigned char* p, qsizetype n);
#if TAVROLIN_BUILT_SSE2
qsizetype plainAsciiLengthSse2(const unsigned char* p, qsizetype n);
#endif
} // namespace detail

/// How many of the `n` bytes at `p` are plain ASCII before the first that is not, by the form
/// chosen for the process.
inline qsizetype plainAsciiLength(const unsigned char* p, qsizetype n) {
#if TAVROLIN_BUILT_SSE2
    if (chosen().sse2)
        return detail::plainAsciiLengthSse2(p, n);
#endif
    return detail::plainAsciiLengthPlain(p, n);
}

/// The same by one form (one that runs(form); another gives the plain one): for the tests.
qsizetype plainAsciiLengthAs(Form form, const unsigned char* p, qsizetype n);

} // namespace kernels
