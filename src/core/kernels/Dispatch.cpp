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

bool runs(Form form) {
    switch (form) {
    case Form::Sse2:
        return chosen().sse2;
    case Form::Ssse3:
        return chosen().ssse3;
    case Form::Avx2:
        return chosen().avx2;
    case Form::Plain:
        break;
    }
    return true;
}

} // namespace kernels
