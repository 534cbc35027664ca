// The slice converters with SSE2: ASCII passed sixteen bytes or units a step.
#include "kernels/Utf8SliceLoops.h"
#include "kernels/Utf8Sse2Steps.h"

#if TAVROLIN_BUILT_SSE2

namespace kernels::detail {

namespace {

const unsigned char* decodeSse2(const char16_t* high, const unsigned char* p, const unsigned char* end,
                                char16_t*& out, bool last) {
    return decodeLoop<Sse2Steps>(high, p, end, out, last);
}

unsigned char* encodeSse2(const char16_t* s, const char16_t* end, unsigned char* out, char16_t& high) {
    return encodeLoop<Sse2Steps>(s, end, out, high);
}

} // namespace

const Utf8Kernel Sse2Utf8 = {decodeSse2, encodeSse2};

} // namespace kernels::detail

#endif
