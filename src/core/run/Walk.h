#pragma once

// The walk through a text: the kernels of the three directions, shared by the whole-text run
// (TranslationRun) and the streaming run (StreamingRun). Internal to run/.

#include "engine/Compiled.h"
#include "run/Direction.h"
#include "run/ReportWriter.h"
#include "run/TextBuffer.h"
#include "run/WordCapitals.h"
#include "text/Composition.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The kernels' helpers are inlined into them: called, they pass the output pointer and the
// counters through memory once per block.
#if defined(__GNUC__)
#define TAVROLIN_KERNEL_INLINE inline __attribute__((always_inline))
#else
#define TAVROLIN_KERNEL_INLINE inline
#endif

namespace run::walk {

/// Every bound the kernels rely on for memory safety, derived here and nowhere else (the
/// report's, from its texts, in ReportWriter.h).
namespace bounds {
/// Units of a block: the Latin-to-Cyrillic and additional-table kernels resolve this many steps
/// at once.
inline constexpr int BlockUnits = 64;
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
/// result(d, n) units and the report for report(n) (ReportWriter.h).
inline constexpr qsizetype result(Direction d, qsizetype n) {
    return maxFast(d) * std::max<qsizetype>(n, 0) + Spare;
}
} // namespace bounds

/// Units of the text a streaming walk holds back at the end of what it has: a step reads at
/// most five units, and one that begins this far from the end reads only units it has.
inline constexpr qsizetype Hold = engine::piece::MaxAdvance + 1;

// Stores a packed piece with one 8-byte write; the caller has made room for StoreUnits.
inline char16_t* putPiece(char16_t* out, std::uint64_t e) {
    std::memcpy(out, &e, sizeof e);
    return out + engine::piece::length(e);
}

/// Where a walk stands between chunks.
struct Walk {
    qsizetype pos = 0;
    qsizetype last = 0; ///< where the last step began
    qint64 steps = 0;
    /// Whether the kernels look in the units they consume for a combining mark after a Cyrillic
    /// letter (a text with one was to be composed before the walk), and whether they met one.
    bool watchDecomposed = false;
    bool metDecomposed = false;
    /// Capitals by word (Walker's wordCapitals): the case of the words met, whether the text
    /// ends where the units given end, and whether the walk stopped to wait for more of it.
    WordCase words;
    bool complete = true;
    bool waiting = false;
};

/// The text a walk reads: `length` units at `s`. A streaming walk passes what it holds so far.
struct Text {
    const char16_t* s;
    qsizetype length;
};

/// What a kernel does at the end of a chunk when `w` watches for decomposed letters: looks at
/// the units from..to it consumed, except those it knows to be ASCII.
inline void watchDecomposed(Walk& w, Text t, qsizetype from, qsizetype to) {
    to = std::min(to, t.length);
    if (w.watchDecomposed && !w.metDecomposed && from < to)
        w.metDecomposed = text::holdsDecomposed(t.s, from, to);
}

/// The result buffer as a kernel writes it: through a cursor the kernel keeps in a local (see
/// ReportWriter), with the room of the contract, and the general way for pieces of any length.
class ResultWriter {
public:
    explicit ResultWriter(TextBuffer& buffer) : m_buffer(buffer) {}

    /// Room for `room` units; returns the cursor.
    char16_t* open(qsizetype room) {
        m_buffer.reserveMore(room);
        return m_buffer.end();
    }
    void close(char16_t* out) { m_buffer.setEnd(out); }

    /// Appends `s` of any length; then room for `room` units again.
    char16_t* append(char16_t* out, QStringView s, qsizetype room) {
        m_buffer.setEnd(out);
        m_buffer.append(s);
        m_buffer.reserveMore(room);
        return m_buffer.end();
    }

private:
    TextBuffer& m_buffer;
};

/// The steps from `i` on, up to `end` or the first Slow unit, for a walk without report: every
/// such step consumes its one unit. Four units at a time where it can. Returns where it stopped.
TAVROLIN_KERNEL_INLINE qsizetype runFast(const char16_t* __restrict s, qsizetype i, qsizetype end,
                                         const std::uint64_t* __restrict table, char16_t*& out) {
    using engine::piece::Slow;
    char16_t* __restrict o = out;
    while (i + 4 <= end) {
        const std::uint64_t e0 = table[s[i]];
        const std::uint64_t e1 = table[s[i + 1]];
        const std::uint64_t e2 = table[s[i + 2]];
        const std::uint64_t e3 = table[s[i + 3]];
        if ((e0 | e1 | e2 | e3) & Slow)
            break;
        o = putPiece(o, e0);
        o = putPiece(o, e1);
        o = putPiece(o, e2);
        o = putPiece(o, e3);
        i += 4;
    }
    while (i < end) {
        const std::uint64_t e = table[s[i]];
        if (e & Slow)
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

/// The Odd units of a block as bits, from its units' engine::UnitTable::singles().
TAVROLIN_KERNEL_INLINE std::uint64_t oddUnits(const char16_t* v, char16_t oddMark) {
    static_assert(bounds::BlockUnits % 16 == 0 && bounds::BlockUnits <= 64);
#ifdef __SSE2__
    const __m128i mark = _mm_set1_epi16(short(oddMark));
    auto eq = [&](int k) {
        return _mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(v + k)), mark);
    };
    std::uint64_t odd = 0;
    for (int k = 0; k < bounds::BlockUnits; k += 16)
        odd |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_packs_epi16(eq(k), eq(k + 8))))) << k;
    return odd;
#else
    std::uint64_t odd = 0;
    for (int k = 0; k < bounds::BlockUnits; ++k)
        odd |= std::uint64_t(v[k] == oddMark) << k;
    return odd;
#endif
}

/// Each unit of the block at `s` through `singles`.
TAVROLIN_KERNEL_INLINE void gatherSingles(const char16_t* __restrict s, const char16_t* __restrict singles,
                                          char16_t* __restrict v) {
#pragma GCC unroll 8
    for (int k = 0; k < bounds::BlockUnits; ++k)
        v[k] = singles[s[k]];
}

/// The steps of the block at `s` (which begins a step) for a walk without report, written
/// through `out`: `v` holds per unit its step when that is one unit of output, and `odd` marks
/// the units whose step may be other (whatever `v` holds there); each run of units up to the
/// next of those is written with fixed-size copies. `v` has RunCopy units of room past the
/// block. Reads BlockReach units past the block and writes at most
/// bounds::result(BlockUnits + MaxAdvance) units. Returns how many units the steps consumed: at
/// least BlockUnits, or fewer when a step needs the general way (the block then ends where that
/// step begins). Adds the steps to `steps` and, when there were any, sets `lastStart` to where
/// the last began.
/// `stepAt(p)` gives the step at `p` with its advance, or Slow only when `MayBeSlow`; `copyRun`
/// copies as walk::copyRun does.
template <bool MayBeSlow, class StepAt, class CopyRun = RunCopier>
TAVROLIN_KERNEL_INLINE int writeBlock(const char16_t* __restrict s, const char16_t* __restrict v,
                                      std::uint64_t odd, StepAt stepAt, char16_t*& out, qint64& steps,
                                      int& lastStart, CopyRun copyRun = {}) {
    using namespace engine::piece;
    constexpr int BlockUnits = bounds::BlockUnits;
    char16_t* __restrict o = out;
    int cur = 0; // the first unit the steps so far have not consumed
    int count = 0;
    int lastOdd = -1;
    // One pass over the Odd units, each resolved only when no step before it consumed it: a
    // second loop over resolved steps would cost one more loop exit per block that the branch
    // predictor misses, more than the lookups gain from running ahead.
    for (; odd; odd &= odd - 1) {
        const int j = std::countr_zero(odd);
        if (j < cur)
            continue;
        const std::uint64_t r = stepAt(s + j);
        copyRun(o, v + cur, j - cur);
        o += j - cur;
        count += j - cur;
        if (MayBeSlow && (r & Slow)) [[unlikely]] {
            out = o;
            steps += count;
            if (j > cur)
                lastStart = j - 1;
            else if (lastOdd >= 0)
                lastStart = lastOdd;
            return j;
        }
        ++count;
        o = putPiece(o, r);
        cur = j + advance(r);
        lastOdd = j;
    }
    if (cur < BlockUnits) {
        copyRun(o, v + cur, BlockUnits - cur);
        o += BlockUnits - cur;
        count += BlockUnits - cur;
        lastStart = BlockUnits - 1;
    } else {
        lastStart = lastOdd;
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

/// Whether this processor runs the kernels for blocks of ASCII text below.
bool haveAsciiBlocks();

/// writeBlock for each block from `pos` that begins at or before `until` and whose units, and
/// those after it that its steps may consume, are all ASCII (below 128), resolving only the
/// units that the table's AsciiClasses mark. Only when haveAsciiBlocks().
AsciiRun latinAsciiRun(const char16_t* s, qsizetype pos, qsizetype until,
                       const engine::CompiledLatinTable& table, char16_t* out);
AsciiRun additionalAsciiRun(const char16_t* s, qsizetype pos, qsizetype until,
                            const engine::CompiledAdditionalTable& table, char16_t* out);

/// A block resolved for a walk with report.
struct Block {
    std::uint64_t e[bounds::BlockUnits + engine::piece::MaxAdvance]; ///< per unit its step, or Covered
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
        if (Resolver::MayBeSlow && (r & Slow)) [[unlikely]]
            return false;
        const int adv = advance(r);
        b.e[k] = r;
        for (int m = 1; m < Resolver::MaxAdvance; ++m) {
            const std::uint64_t c = b.e[k + m];
            b.e[k + m] = m < adv ? (c & ~LengthMask) | Covered : c;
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

/// Writes the result and the report lines of a resolved block at source position `i`.
template <Direction D>
TAVROLIN_KERNEL_INLINE void writeBlockLines(const Block& b, const char16_t* s, qsizetype i, char16_t*& out,
                                            char16_t*& logOut, ReportWriter& report, qsizetype room) {
    using namespace engine::piece;
    const char16_t* lowerOf = engine::lowerTable();
    for (int k = 0; k < bounds::BlockUnits; ++k) {
        const std::uint64_t e = b.e[k];
        char16_t* const at = out;
        out = putPiece(out, e);
        if (!(e & (Covered | LongAdvance))) [[likely]] {
            const char16_t c = s[i + k];
            logOut =
                report.unitLine(logOut, c, D == Direction::Additional ? c : lowerOf[c], {at, out - at}, room);
            continue;
        }
        if (e & Covered)
            continue;
        // A step of two to five units: its group as it stands in the source.
        const Piece group{s + i + k, advance(e)};
        const Piece piece{at, out - at};
        if (D == Direction::Additional && piece == group)
            logOut = report.anyLine(logOut, group, piece, room);
        else
            logOut = ReportWriter::groupLine(logOut, group, e);
    }
}

/// A step done the general way: written, reported, counted.
template <bool Report>
inline qsizetype generalStep(const engine::Step& st, qsizetype i, const char16_t* s, ResultWriter& result,
                             char16_t*& out, ReportWriter* report, char16_t*& logOut, qsizetype resultRoom,
                             qsizetype reportRoom) {
    out = result.append(out, st.result(), resultRoom);
    if constexpr (Report) {
        const Piece group = st.group ? Piece{s + i, st.group} : Piece{&st.unit, 1};
        const QStringView r = st.result();
        logOut = report->anyLine(logOut, group, {r.utf16(), r.size()}, reportRoom);
    }
    return st.nominal;
}

// The kernels, one per direction. Each walks the steps that begin from w.pos up to `chunkEnd`
// (the last may consume past it, by at most bounds::ChunkOverrun) and keeps the capacity
// contract: it makes room for bounds::result / bounds::report of the units up to chunkEnd +
// ChunkOverrun before it writes through raw pointers, and again after anything of any length.

/// The Cyrillic-to-Latin kernel: one step a unit. Capacity: before writing, the result has room
/// for bounds::result(D, n) and the report for bounds::report(n), n = chunkEnd + ChunkOverrun -
/// w.pos; a step of any length goes through ResultWriter::append / anyLine, which restore it.
template <bool Report>
void cyrillicChunk(Walk& w, qsizetype chunkEnd, Text t, const engine::CompiledCyrillicTable& table,
                   TextBuffer& resultBuffer, ReportWriter* report) {
    constexpr Direction D = Direction::CyrillicToLatin;
    const qsizetype roomEnd = chunkEnd + bounds::ChunkOverrun;
    ResultWriter result(resultBuffer);
    char16_t* out = result.open(bounds::result(D, roomEnd - w.pos));
    char16_t* logOut = nullptr;
    if constexpr (Report)
        logOut = report->open(bounds::report(roomEnd - w.pos));
    const std::uint64_t* units = table.units();
    const char16_t* lowerOf = engine::lowerTable();
    const char16_t* s = t.s;
    qsizetype i = w.pos;
    qint64 count = 0;
    qsizetype last = w.last;
    while (i < chunkEnd) {
        if constexpr (!Report) {
            i = runFastCounted(s, i, chunkEnd, units, out, count, last);
            if (i >= chunkEnd)
                break;
        }
        last = i;
        ++count;
        const char16_t c = s[i];
        const std::uint64_t e = units[c];
        if (!(e & engine::piece::Slow)) [[likely]] {
            char16_t* const at = out;
            out = putPiece(out, e);
            ++i;
            if constexpr (Report)
                logOut = report->unitLine(logOut, c, lowerOf[c], {at, out - at}, bounds::report(roomEnd - i));
            continue;
        }
        i += generalStep<Report>(table.step(s, i), i, s, result, out, report, logOut,
                                 bounds::result(D, roomEnd - i), bounds::report(roomEnd - i));
    }
    result.close(out);
    if constexpr (Report)
        report->close(logOut);
    watchDecomposed(w, t, w.pos, i);
    w.pos = i;
    w.last = last;
    w.steps += count;
}

/// The Latin-to-Cyrillic and the additional-table kernels: blocks where the text allows, and
/// one step at a time near its end or where a block leaves a step to the general way.
/// Capacity: as cyrillicChunk; a block writes within bounds::result(D, BlockUnits + MaxAdvance)
/// and reads bounds::BlockReach units past its end, so blocks begin at most
/// BlockUnits + BlockReach units before the text's end.
template <Direction D, bool Report, class Table>
void blockChunk(Walk& w, qsizetype chunkEnd, Text t, const Table& table, TextBuffer& resultBuffer,
                ReportWriter* report) {
    using engine::piece::Slow;
    constexpr int BlockUnits = bounds::BlockUnits;
    const qsizetype roomEnd = chunkEnd + bounds::ChunkOverrun;
    ResultWriter result(resultBuffer);
    char16_t* out = result.open(bounds::result(D, roomEnd - w.pos));
    char16_t* logOut = nullptr;
    if constexpr (Report)
        logOut = report->open(bounds::report(roomEnd - w.pos));
    const std::uint64_t* units = table.units();
    const char16_t* singles = table.unitTable().singles();
    const char16_t oddMark = table.unitTable().oddMark();
    const bool asciiBlocks = !Report && haveAsciiBlocks();
    const auto resolve = table.resolver();
    using Resolver = decltype(resolve);
    const auto resolveAt = [resolve, units](const char16_t* p) { return resolve(p, units[*p]); };
    const char16_t* lowerOf = engine::lowerTable();
    const char16_t* s = t.s;
    const qsizetype length = t.length;
    qsizetype i = w.pos;
    qint64 count = 0;
    qsizetype last = w.last;
    qsizetype plainFrom = i; // the first unit consumed since the last blocks of ASCII text
    // Blocks may start up to here: their steps then read only units of the text.
    const qsizetype blockLimit = length - BlockUnits - bounds::BlockReach;
    while (i < chunkEnd) {
        qsizetype generalEnd = chunkEnd;
        if (i <= blockLimit) {
            if constexpr (!Report) {
                bool blockAtI = true;
                if (asciiBlocks) {
                    const qsizetype until = std::min(blockLimit, chunkEnd - 1);
                    AsciiRun a;
                    if constexpr (D == Direction::LatinToCyrillic)
                        a = latinAsciiRun(s, i, until, table, out);
                    else
                        a = additionalAsciiRun(s, i, until, table, out);
                    out = a.out;
                    count += a.steps;
                    if (a.steps)
                        last = a.last;
                    if (a.pos != i) {
                        watchDecomposed(w, t, plainFrom, i);
                        plainFrom = a.pos;
                    }
                    i = a.pos;
                    if (a.partial)
                        blockAtI = false;
                    else if (i > until)
                        continue;
                }
                if (blockAtI) {
                    int lastStart = 0;
                    const qint64 before = count;
                    alignas(16) char16_t v[BlockUnits + bounds::RunCopy];
                    gatherSingles(s + i, singles, v);
                    const int used = writeBlock<Resolver::MayBeSlow>(s + i, v, oddUnits(v, oddMark),
                                                                     resolveAt, out, count, lastStart);
                    if (count != before)
                        last = i + lastStart;
                    i += used;
                    if (used >= BlockUnits) [[likely]]
                        continue;
                }
            } else {
                Block b;
                if (resolveBlock(s + i, units, resolve, b)) [[likely]] {
                    writeBlockLines<D>(b, s, i, out, logOut, *report, bounds::report(roomEnd - i));
                    count += b.steps;
                    last = i + b.lastStart;
                    i += b.next;
                    continue;
                }
            }
            generalEnd = std::min(chunkEnd, i + BlockUnits);
        }
        // In the Latin-to-Cyrillic direction the last character's group is read from the source,
        // as the step then moves past the end: the general step handles it.
        const qsizetype fastEnd =
            (Report && D == Direction::LatinToCyrillic) ? std::min(generalEnd, length - 1) : generalEnd;
        while (i < generalEnd) {
            if constexpr (!Report) {
                i = runFastCounted(s, i, generalEnd, units, out, count, last);
                if (i >= generalEnd)
                    break;
                // A unit that may begin a longer entry or key.
                last = i;
                ++count;
                if constexpr (D == Direction::LatinToCyrillic) {
                    qsizetype advance;
                    *out++ = table.stepSlow(s, length, i, units[s[i]], advance);
                    i += advance;
                } else {
                    const engine::Step st = table.step(s, length, i);
                    const QStringView r = st.result();
                    if (r.size() <= engine::piece::MaxInline) {
                        for (const QChar ch : r)
                            *out++ = ch.unicode();
                    } else {
                        out = result.append(out, r, bounds::result(D, roomEnd - i - st.nominal));
                    }
                    i += st.nominal;
                }
                continue;
            }
            last = i;
            ++count;
            const char16_t c = s[i];
            const std::uint64_t e = units[c];
            if (!(e & Slow) && i < fastEnd) [[likely]] {
                char16_t* const at = out;
                out = putPiece(out, e);
                ++i;
                if constexpr (Report)
                    logOut = report->unitLine(logOut, c, D == Direction::Additional ? c : lowerOf[c],
                                              {at, out - at}, bounds::report(roomEnd - i));
                continue;
            }
            i += generalStep<Report>(table.step(s, length, i), i, s, result, out, report, logOut,
                                     bounds::result(D, roomEnd - i), bounds::report(roomEnd - i));
        }
    }
    result.close(out);
    if constexpr (Report)
        report->close(logOut);
    watchDecomposed(w, t, plainFrom, i);
    w.pos = i;
    w.last = last;
    w.steps += count;
}

/// The compiled table of one direction and the kernel that walks with it.
class Walker {
public:
    /// With `wordCapitals`, a capital Cyrillic letter that becomes several Latin letters is
    /// written by the case of its word (WordCase) in the Cyrillic-to-Latin and additional-table
    /// directions; those then walk one general step at a time.
    Walker(Direction direction, const engine::StandardTable& table, const engine::AdditionalTable& additional,
           bool wordCapitals = false);

    Direction direction() const { return m_direction; }

    /// One chunk of steps from w.pos, beginning before `chunkEnd` <= t.length, into `result` and,
    /// when `report` is given, into the report. With capitals by word and `w.complete` false, it
    /// may stop early, setting `w.waiting`, at a capital whose word goes on past t.length.
    void chunk(Walk& w, qsizetype chunkEnd, Text t, TextBuffer& result, ReportWriter* report) const;

    /// The general step at `pos`: for the progress display.
    engine::Step step(Text t, qsizetype pos) const;

private:
    void wordCapitalsChunk(Walk& w, qsizetype chunkEnd, Text t, TextBuffer& result,
                           ReportWriter* report) const;

    Direction m_direction;
    bool m_wordCapitals = false;
    std::shared_ptr<const engine::CompiledLatinTable> m_latin;
    std::shared_ptr<const engine::CompiledCyrillicTable> m_cyrillic;
    std::shared_ptr<const engine::CompiledAdditionalTable> m_additional;
};

} // namespace run::walk
