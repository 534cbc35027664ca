#pragma once

// The walk's block kernels with SSE2. Built where the target has SSE2 (kernels::BuiltSse2), which
// every x86-64 processor has: header-only, so that they inline into the walk's loops.

#include "kernels/Dispatch.h"
#include "kernels/WalkBlocks.h"

#if TAVROLIN_BUILT_SSE2
#include <emmintrin.h>
#endif

namespace kernels::walk {

/// PlainBlocks with the ToResolve units found eight at a time. Without SSE2 in the build, the plain set.
struct Sse2Blocks : PlainBlocks {
#if TAVROLIN_BUILT_SSE2
    TAVROLIN_KERNEL_INLINE static std::uint64_t unitsToResolve(const char16_t* v, char16_t resolveMark) {
        static_assert(bounds::BlockUnits % 16 == 0 && bounds::BlockUnits <= 64);
        const __m128i mark = _mm_set1_epi16(short(resolveMark));
        auto eq = [&](int k) {
            return _mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(v + k)), mark);
        };
        std::uint64_t toResolve = 0;
        for (int k = 0; k < bounds::BlockUnits; k += 16)
            toResolve |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_packs_epi16(eq(k), eq(k + 8)))))
                         << k;
        return toResolve;
    }
#endif
};

} // namespace kernels::walk
