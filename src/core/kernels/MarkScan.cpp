#include "kernels/MarkScan.h"

namespace kernels {

namespace detail {

qsizetype firstMarkPlain(const char16_t* s, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (isCombiningMark(s[i]))
            return i;
    return n;
}

} // namespace detail

qsizetype firstMarkAs(Form form, const char16_t* s, qsizetype n) {
#if TAVROLIN_BUILT_SSE2
    if (form == Form::Sse2 && runs(Form::Sse2))
        return detail::firstMarkSse2(s, n);
#endif
    Q_UNUSED(form);
    return detail::firstMarkPlain(s, n);
}

} // namespace kernels
