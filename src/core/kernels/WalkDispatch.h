#pragma once

// The one place that chooses the walk's block kernels: the set of them that kernels::chosen()
// allows, once per chunk of the walk, which then runs a copy of its loops built for that set.
// Every direction walks through a set: Latin to Cyrillic and the additional tables by blocks of
// units and runs of ASCII blocks, Cyrillic to Latin by runs of one-unit steps (cyrillicRun; its
// plain form, four units at a time, is faster there than the blocks, which would resolve
// every letter that becomes two).
//
// The sets: PlainBlocks (WalkBlocks.h), the reference, which every build has; Sse2Blocks
// (WalkSse2.h); Avx2Blocks (WalkAvx2.h, built in WalkAvx2.cpp). Each derives from the one it
// improves on and replaces only what it does faster, so a set holds every kernel.
//
// To add a kernel:
// - a faster form of a kernel for a set that exists: one file for it (a header where the set is
//   on at compile time, as SSE2 is; a .cpp built with the set's target attribute where it is
//   chosen at run time, as AVX2 is), and in that set's struct the one line that names it;
// - a set of its own (a new instruction set): one file with its struct, derived from the set it
//   improves on, its feature in kernels::Features, and one line below, above the sets it beats.
// Then tests/core/kernels/tst_walkkernels.cpp checks it against the plain form.

#include "kernels/Dispatch.h"
#include "kernels/WalkAvx2.h"
#include "kernels/WalkBlocks.h"
#include "kernels/WalkSse2.h"

namespace kernels::walk {

/// Returns `walk(set)` for the best set of block kernels that this build holds and
/// kernels::chosen() allows: PlainBlocks with TAVROLIN_KERNEL=scalar.
template <class Walk> decltype(auto) withBlocks(Walk walk) {
    const Features& f = chosen();
    if constexpr (BuiltAvx2)
        if (f.avx2)
            return walk(Avx2Blocks{});
    if constexpr (BuiltSse2)
        if (f.sse2)
            return walk(Sse2Blocks{});
    return walk(PlainBlocks{});
}

} // namespace kernels::walk
