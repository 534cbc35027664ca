#pragma once

// The walk's kernels for blocks of ASCII text, with AVX2 (and BMI1, BMI2): built in
// WalkAvx2.cpp for those instructions alone, and run only when kernels::chosen().avx2.

#include "kernels/Dispatch.h"
#include "kernels/WalkSse2.h"

#include <type_traits>

namespace kernels::walk {

/// The SSE2 set (where the build has it) with the blocks of ASCII text taken whole: their units
/// are checked, classed and looked up 32 at a time, and only the units that the table's
/// AsciiClasses mark are resolved.
struct Avx2Blocks : std::conditional_t<BuiltSse2, Sse2Blocks, PlainBlocks> {
    static constexpr bool AsciiBlocks = true;

    /// As PlainBlocks' (only where BuiltAvx2).
    static AsciiRun latinAsciiRun(const char16_t* s, qsizetype pos, qsizetype until,
                                  const engine::CompiledLatinTable& table, char16_t* out);
    static AsciiRun additionalAsciiRun(const char16_t* s, qsizetype pos, qsizetype until,
                                       const engine::CompiledAdditionalTable& table, char16_t* out);
};

} // namespace kernels::walk
