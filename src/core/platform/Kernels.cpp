#include "platform/Kernels.h"

#include <QByteArray>

namespace platform {

namespace {

Kernels detect() {
    Kernels k;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    k.avx2 =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    k.ssse3 = __builtin_cpu_supports("ssse3");
#endif
    if (qgetenv("TAVROLIN_KERNEL") == "scalar")
        k = Kernels();
    return k;
}

} // namespace

const Kernels& kernels() {
    static const Kernels k = detect();
    return k;
}

} // namespace platform
