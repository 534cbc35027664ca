/*
 * Counts leading plain ASCII bytes one at a time, the fallback of the by-form call.
 */
#include "kernels/PlainAscii.h"

namespace kernels {

namespace detail {

qsizetype plainAsciiLengthPlain(const unsigned char* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (!isPlainAscii(p[i]))
            return i;
    return n;
}

} // namespace detail

qsizetype plainAsciiLengthAs(Form form, const unsigned char* p, qsizetype n) {
#if TAVROLIN_BUILT_SSE2
    if (form == Form::Sse2 && runs(Form::Sse2))
        return detail::plainAsciiLengthSse2(p, n);
#endif
    // Builds without SSE2 never read form, which could warn as unused.
    Q_UNUSED(form);
    return detail::plainAsciiLengthPlain(p, n);
}

} // namespace kernels
