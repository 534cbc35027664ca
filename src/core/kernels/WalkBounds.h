#pragma once

// The directions of the walk and the bounds its kernels rely on for memory safety.

#include "engine/Compiled.h"

#include <QtGlobal>

#include <algorithm>

namespace kernels::walk {

enum class Direction { LatinToCyrillic, CyrillicToLatin, Additional };

/// Every bound the kernels rely on for memory safety, derived here and nowhere else (the report's
/// own, the length of its kept lines, are derived beside the report writer).
namespace bounds {
/// Units of a block: the Latin-to-Cyrillic and additional-table kernels resolve this many steps
/// at once.
inline constexpr int BlockUnits = 64;
/// The report copies the group of a block step as this many units at once.
inline constexpr int GroupCopy = 8;
static_assert(GroupCopy >= engine::piece::MaxAdvance);
/// Units past its end that a block reads: its resolvers look ahead, its report copies groups.
inline constexpr int BlockReach = std::max({GroupCopy, engine::CompiledLatinTable::Resolver::Reach + 1,
                                            engine::CompiledAdditionalTable::Resolver::Reach + 1,
                                            engine::CompiledLatinTable::AsciiResolver::Reach + 1,
                                            engine::CompiledAdditionalTable::AsciiResolver::Reach + 1});
// A block's step consumes at most MaxAdvance units, whichever resolver gives it.
static_assert(engine::CompiledLatinTable::AsciiResolver::MaxAdvance <= engine::piece::MaxAdvance &&
              engine::CompiledAdditionalTable::AsciiResolver::MaxAdvance <= engine::piece::MaxAdvance);
/// A run of one-unit steps within a block is copied in pieces of this many units.
inline constexpr int RunCopy = 32;
static_assert(BlockUnits % RunCopy == 0);
/// Result units a kernel may write past the end of what it produced: a run copy, or the spare
/// units of a piece's 8-byte store.
inline constexpr qsizetype Spare = std::max<qsizetype>(RunCopy, engine::piece::StoreUnits);
/// Result units a step on the fast paths writes per source unit it consumes.
inline constexpr qsizetype maxFast(Direction d) {
    return d == Direction::LatinToCyrillic ? engine::FixedRuleUnits : engine::piece::MaxInline;
}
/// Source units past a chunk's end that its steps may consume: the last block begins before the
/// end and its last step may run past the block.
inline constexpr qsizetype ChunkOverrun = BlockUnits + BlockReach;

/// The output-capacity contract of the kernels: before a kernel writes through a raw pointer
/// the steps that begin in the `n` source units ahead, the result buffer has room for
/// result(d, n) units (and the report for its own bound, walk::bounds::report(n) in run/).
inline constexpr qsizetype result(Direction d, qsizetype n) {
    return maxFast(d) * std::max<qsizetype>(n, 0) + Spare;
}
} // namespace bounds

} // namespace kernels::walk
