#pragma once

// The walk's block kernels in their plain form: the reference that every vector form of them in
// this folder is checked against, and what builds without vector kernels run. The walk
// (run/WalkChunks.h) calls them through the set that WalkDispatch.h chooses, within the bounds
// of WalkBounds.h.

#include "engine/Compiled.h"
#include "kernels/Dispatch.h"
#include "kernels/WalkBounds.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kernels::walk {

// Stores a packed piece with one 8-byte write; the caller has made room for StoreUnits.
inline char16_t* putPiece(char16_t* out, std::uint64_t e) {
    std::memcpy(out, &e, sizeof e);
    return out + engine::piece::length(e);
}

/// The steps from `i` on, up to `end` or the first ToMatch unit, for a walk without report: every
/// such step consumes its one unit. Four units at a time where it can. Returns where it stopped.
TAVROLIN_KERNEL_INLINE qsizetype runFast(const char16_t* __restrict s, qsizetype i, qsizetype end,
                                         const std::uint64_t* __restrict table, char16_t*& out) {
    using engine::piece::ToMatch;
    char16_t* __restrict o = out;
    while (i + 4 <= end) {
        const std::uint64_t e0 = table[s[i]];
        const std::uint64_t e1 = table[s[i + 1]];
        const std::uint64_t e2 = table[s[i + 2]];
        const std::uint64_t e3 = table[s[i + 3]];
        if ((e0 | e1 | e2 | e3) & ToMatch)
            break;
        o = putPiece(o, e0);
        o = putPiece(o, e1);
        o = putPiece(o, e2);
        o = putPiece(o, e3);
        i += 4;
    }
    while (i < end) {
        const std::uint64_t e = table[s[i]];
        if (e & ToMatch)
            break;
        o = putPiece(o, e);
        ++i;
    }
    out = o;
    return i;
}

/// runFast, counting the steps it took into `count` and leaving in `last` the position of the
/// last of them.
TAVROLIN_KERNEL_INLINE qsizetype runFastCounted(const char16_t* __restrict s, qsizetype i, qsizetype end,
                                                const std::uint64_t* __restrict table, char16_t*& out,
                                                qint64& count, qsizetype& last) {
    const qsizetype from = i;
    i = runFast(s, i, end, table, out);
    if (i != from) {
        count += i - from;
        last = i - 1;
    }
    return i;
}

/// Copies the `n` <= BlockUnits units at `from` to `to` in pieces of RunCopy units: writes
/// fewer than RunCopy units past them.
TAVROLIN_KERNEL_INLINE void copyRun(char16_t* to, const char16_t* from, int n) {
    std::memcpy(to, from, bounds::RunCopy * sizeof(char16_t));
    for (int k = bounds::RunCopy; k < n; k += bounds::RunCopy)
        [[unlikely]] std::memcpy(to + k, from + k, bounds::RunCopy * sizeof(char16_t));
}

/// copyRun as a kernel takes it: a kernel built for wider vectors passes its own.
struct RunCopier {
    TAVROLIN_KERNEL_INLINE void operator()(char16_t* to, const char16_t* from, int n) const {
        copyRun(to, from, n);
    }
};

/// The ToResolve units of a block as bits, from its units' engine::UnitTable::oneUnitSteps().
TAVROLIN_KERNEL_INLINE std::uint64_t unitsToResolve(const char16_t* v, char16_t resolveMark) {
    static_assert(bounds::BlockUnits <= 64);
    std::uint64_t toResolve = 0;
    for (int k = 0; k < bounds::BlockUnits; ++k)
        toResolve |= std::uint64_t(v[k] == resolveMark) << k;
    return toResolve;
}

/// Each unit of the block at `s` through `oneUnitSteps`.
TAVROLIN_KERNEL_INLINE void gatherOneUnitSteps(const char16_t* __restrict s,
                                               const char16_t* __restrict oneUnitSteps,
                                               char16_t* __restrict v) {
#pragma GCC unroll 8
    for (int k = 0; k < bounds::BlockUnits; ++k)
        v[k] = oneUnitSteps[s[k]];
}

/// The steps of the block at `s` (which begins a step) for a walk without report, written
/// through `out`: `v` holds per unit its step when that is one unit of output, and `toResolve` marks
/// the units whose step may be other (whatever `v` holds there); each run of units up to the
/// next of those is written with fixed-size copies. `v` has RunCopy units of room past the
/// block. Reads BlockReach units past the block and writes at most
/// bounds::result(BlockUnits + MaxAdvance) units. Returns how many units the steps consumed: at
/// least BlockUnits, or fewer when a step needs the general way (the block then ends where that
/// step begins). Adds the steps to `steps` and, when there were any, sets `lastStart` to where
/// the last began.
/// `stepAt(p)` gives the step at `p` with its advance, or ToMatch only when `MayNeedMatcher`; `copyRun`
/// copies as copyRun does.
template <bool MayNeedMatcher, class StepAt, class CopyRun = RunCopier>
TAVROLIN_KERNEL_INLINE int writeBlock(const char16_t* __restrict s, const char16_t* __restrict v,
                                      std::uint64_t toResolve, StepAt stepAt, char16_t*& out, qint64& steps,
                                      int& lastStart, CopyRun copyRun = {}) {
    using namespace engine::piece;
    constexpr int BlockUnits = bounds::BlockUnits;
    char16_t* __restrict o = out;
    int cur = 0; // the first unit the steps so far have not consumed
    int count = 0;
    int lastResolved = -1;
    // One pass over the ToResolve units, each resolved only when no step before it consumed it: a
    // second loop over resolved steps would cost one more loop exit per block that the branch
    // predictor misses, more than the lookups gain from running ahead.
    for (; toResolve; toResolve &= toResolve - 1) {
        const int j = std::countr_zero(toResolve);
        if (j < cur)
            continue;
        const std::uint64_t r = stepAt(s + j);
        copyRun(o, v + cur, j - cur);
        o += j - cur;
        count += j - cur;
        if (MayNeedMatcher && (r & ToMatch)) [[unlikely]] {
            out = o;
            steps += count;
            if (j > cur)
                lastStart = j - 1;
            else if (lastResolved >= 0)
                lastStart = lastResolved;
            return j;
        }
        ++count;
        o = putPiece(o, r);
        cur = j + advance(r);
        lastResolved = j;
    }
    if (cur < BlockUnits) {
        copyRun(o, v + cur, BlockUnits - cur);
        o += BlockUnits - cur;
        count += BlockUnits - cur;
        lastStart = BlockUnits - 1;
    } else {
        lastStart = lastResolved;
    }
    out = o;
    steps += count;
    return std::max(cur, BlockUnits);
}

/// What the blocks of ASCII text from a position gave: where they stopped, the cursor, the
/// steps and where the last of them began (when there were any). `partial` when the last block
/// ended early, at `pos`, where a step needs the general way; otherwise the block at `pos` is
/// not ASCII, or its first step needs the general way, or it lies past the limit.
struct AsciiRun {
    char16_t* out;
    qsizetype pos;
    qint64 steps;
    qsizetype last;
    bool partial;
};

/// Whether the units of the block at `s`, and those after it that its steps may consume, are
/// all ASCII (below 128).
TAVROLIN_KERNEL_INLINE bool asciiBlock(const char16_t* s) {
    char16_t any = 0;
    for (int k = 0; k < bounds::BlockUnits + engine::piece::MaxAdvance - 1; ++k)
        any |= s[k];
    return any < 0x80;
}

/// writeBlock for each block from `pos` that begins at or before `until` and whose units, and
/// those after it that its steps may consume, are all ASCII, with the steps that `stepAt` gives
/// the units that `units` marks ToResolve.
template <bool MayNeedMatcher, class StepAt>
AsciiRun asciiRun(const char16_t* s, qsizetype pos, qsizetype until, const engine::UnitTable& units,
                  StepAt stepAt, char16_t* out) {
    AsciiRun run{out, pos, 0, 0, false};
    while (run.pos <= until) {
        const char16_t* block = s + run.pos;
        if (!asciiBlock(block))
            break;
        alignas(16) char16_t v[bounds::BlockUnits + bounds::RunCopy];
        gatherOneUnitSteps(block, units.oneUnitSteps(), v);
        const qint64 before = run.steps;
        int lastStart = 0;
        const int used = writeBlock<MayNeedMatcher>(block, v, unitsToResolve(v, units.resolveMark()), stepAt,
                                                    run.out, run.steps, lastStart);
        if (run.steps != before)
            run.last = run.pos + lastStart;
        run.pos += used;
        if (used < bounds::BlockUnits) {
            run.partial = used > 0;
            break;
        }
    }
    return run;
}

/// A block resolved for a walk with report.
struct Block {
    std::uint64_t e[bounds::BlockUnits + engine::piece::MaxAdvance]; ///< per unit its step, or ConsumedBefore
    int steps = 0;                                                   ///< steps that begin in the block
    int lastStart = 0;                                               ///< where the last of them begins
    int next = 0; ///< where the next block begins: past the last step's units
};

/// Resolves the block at `s`, which begins a step. False when a step needs the general way.
template <class Resolver>
TAVROLIN_KERNEL_INLINE bool resolveBlock(const char16_t* __restrict s, const std::uint64_t* __restrict table,
                                         Resolver resolve, Block& b) {
    using namespace engine::piece;
    constexpr int BlockUnits = bounds::BlockUnits;
    std::uint64_t slow = 0;
    for (int k = 0; k < BlockUnits; ++k) {
        const std::uint64_t e = table[s[k]];
        b.e[k] = e;
        slow |= (e >> 63) << k;
    }
    int freeFrom = 0; // the first unit not consumed by the steps resolved so far
    int covered = 0;
    int lastStart = BlockUnits - 1;
    while (slow) {
        const int k = std::countr_zero(slow);
        slow &= slow - 1;
        if (k < freeFrom)
            continue;
        const std::uint64_t r = resolve(s + k, b.e[k]);
        if (Resolver::MayNeedMatcher && (r & ToMatch)) [[unlikely]]
            return false;
        const int adv = advance(r);
        b.e[k] = r;
        for (int m = 1; m < Resolver::MaxAdvance; ++m) {
            const std::uint64_t c = b.e[k + m];
            b.e[k + m] = m < adv ? (c & ~LengthMask) | ConsumedBefore : c;
        }
        freeFrom = k + adv;
        covered += adv - 1;
        lastStart = k;
    }
    // Units past the block that its last step consumed were counted as covered too.
    b.steps = BlockUnits - covered + std::max(freeFrom - BlockUnits, 0);
    b.lastStart = freeFrom >= BlockUnits ? lastStart : BlockUnits - 1;
    b.next = std::max(freeFrom, BlockUnits);
    return true;
}

/// The block kernels as the walk takes them, in their plain form; each instruction set's file
/// derives its set from this one and replaces what it does faster (see WalkDispatch.h).
struct PlainBlocks {
    /// Whether the walk runs the ASCII runs below before its blocks. The plain ones are the
    /// reference of the vector ones: the walk's own blocks do the same, without the look for ASCII.
    static constexpr bool AsciiBlocks = false;

    TAVROLIN_KERNEL_INLINE static std::uint64_t unitsToResolve(const char16_t* v, char16_t resolveMark) {
        return walk::unitsToResolve(v, resolveMark);
    }
    static AsciiRun latinAsciiRun(const char16_t* s, qsizetype pos, qsizetype until,
                                  const engine::CompiledLatinTable& table, char16_t* out) {
        return tableAsciiRun(s, pos, until, table, out);
    }
    static AsciiRun additionalAsciiRun(const char16_t* s, qsizetype pos, qsizetype until,
                                       const engine::CompiledAdditionalTable& table, char16_t* out) {
        return tableAsciiRun(s, pos, until, table, out);
    }

    /// Cyrillic to Latin, whose every step consumes its unit: the steps from `i` on, up to `end`
    /// or the first ToMatch unit, of the table whose units() are `units`, counted into `count`
    /// with the last one's position in `last`; returns where they stopped. Four units at a time.
    TAVROLIN_KERNEL_INLINE static qsizetype cyrillicRun(const char16_t* s, qsizetype i, qsizetype end,
                                                        const std::uint64_t* units, char16_t*& out,
                                                        qint64& count, qsizetype& last) {
        return runFastCounted(s, i, end, units, out, count, last);
    }

private:
    template <class Table>
    static AsciiRun tableAsciiRun(const char16_t* s, qsizetype pos, qsizetype until, const Table& table,
                                  char16_t* out) {
        const auto resolve = table.resolver();
        const std::uint64_t* units = table.units();
        return asciiRun<decltype(resolve)::MayNeedMatcher>(
            s, pos, until, table.unitTable(),
            [resolve, units](const char16_t* p) { return resolve(p, units[*p]); }, out);
    }
};

} // namespace kernels::walk
