#include "kernels/Dispatch.h"

#include <QByteArray>

namespace kernels {

namespace {

Features detect() {
    Features f;
    f.sse2 = BuiltSse2;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    f.sse2 = f.sse2 && __builtin_cpu_supports("sse2");
    f.ssse3 = __builtin_cpu_supports("ssse3");
    f.avx2 =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#endif
    if (qgetenv("TAVROLIN_KERNEL") == "scalar")
        f = Features();
    return f;
}

} // namespace

const Features& chosen() {
    static const Features f = detect();
    return f;
}

} // namespace kernels
