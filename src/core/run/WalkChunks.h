#pragma once

// The loops of the walk's chunks, one per direction, over the block kernels of kernels/: only
// Walk.cpp includes this.

#include "kernels/WalkBlocks.h"
#include "run/Walk.h"
#include "text/Composition.h"

#include <QStringView>

#include <algorithm>

// Each chunk's loop a function of its own, as the compiler makes it for one set of kernels:
// inlined into Walker::chunk, the six copies crowd one function.
#if defined(__GNUC__)
#define TAVROLIN_CHUNK_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define TAVROLIN_CHUNK_NOINLINE __declspec(noinline)
#else
#define TAVROLIN_CHUNK_NOINLINE
#endif

namespace run::walk {

using kernels::walk::AsciiRun;
using kernels::walk::Block;
using kernels::walk::gatherOneUnitSteps;
using kernels::walk::putPiece;
using kernels::walk::resolveBlock;
using kernels::walk::runFastCounted;
using kernels::walk::writeBlock;

/// What a kernel does at the end of a chunk when `w` watches for decomposed letters: looks at
/// the units from..to it consumed, except those it knows to be ASCII.
inline void watchDecomposed(Position& w, Text t, qsizetype from, qsizetype to) {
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
        if (!(e & (ConsumedBefore | LongAdvance))) [[likely]] {
            const char16_t c = s[i + k];
            logOut =
                report.unitLine(logOut, c, D == Direction::Additional ? c : lowerOf[c], {at, out - at}, room);
            continue;
        }
        if (e & ConsumedBefore)
            continue;
        // A step of two to five units: its group as it stands in the source.
        const Span group{s + i + k, advance(e)};
        const Span piece{at, out - at};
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
        const Span group = st.group ? Span{s + i, st.group} : Span{&st.unit, 1};
        const QStringView r = st.result();
        logOut = report->anyLine(logOut, group, {r.utf16(), r.size()}, reportRoom);
    }
    return st.nominal;
}

// The kernels, one per direction. Each walks the steps that begin from w.pos up to `chunkEnd`
// (the last may consume past it, by at most bounds::ChunkOverrun) and keeps the capacity
// contract: it makes room for bounds::result / bounds::report of the units up to chunkEnd +
// ChunkOverrun before it writes through raw pointers, and again after anything of any length.

/// The Cyrillic-to-Latin kernel: one step a unit, the runs of steps that need no matcher by
/// `Blocks`' cyrillicRun (without report). Capacity: before writing, the result has room
/// for bounds::result(D, n) and the report for bounds::report(n), n = chunkEnd + ChunkOverrun -
/// w.pos; a step of any length goes through ResultWriter::append / anyLine, which restore it.
template <bool Report, class Blocks>
TAVROLIN_CHUNK_NOINLINE void cyrillicChunk(Position& w, qsizetype chunkEnd, Text t,
                                           const engine::CompiledCyrillicTable& table,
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
            i = Blocks::cyrillicRun(s, i, chunkEnd, units, out, count, last);
            if (i >= chunkEnd)
                break;
        }
        last = i;
        ++count;
        const char16_t c = s[i];
        const std::uint64_t e = units[c];
        if (!(e & engine::piece::ToMatch)) [[likely]] {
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
/// BlockUnits + BlockReach units before the text's end. Without report it runs the block
/// kernels of `Blocks`, the set kernels::walk::withBlocks() chose for the chunk.
template <Direction D, bool Report, class Blocks, class Table>
TAVROLIN_CHUNK_NOINLINE void blockChunk(Position& w, qsizetype chunkEnd, Text t, const Table& table,
                                        TextBuffer& resultBuffer, ReportWriter* report) {
    using engine::piece::ToMatch;
    constexpr int BlockUnits = bounds::BlockUnits;
    const qsizetype roomEnd = chunkEnd + bounds::ChunkOverrun;
    ResultWriter result(resultBuffer);
    char16_t* out = result.open(bounds::result(D, roomEnd - w.pos));
    char16_t* logOut = nullptr;
    if constexpr (Report)
        logOut = report->open(bounds::report(roomEnd - w.pos));
    const std::uint64_t* units = table.units();
    const char16_t* oneUnitSteps = table.unitTable().oneUnitSteps();
    const char16_t resolveMark = table.unitTable().resolveMark();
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
                if constexpr (Blocks::AsciiBlocks) {
                    const qsizetype until = std::min(blockLimit, chunkEnd - 1);
                    AsciiRun a;
                    if constexpr (D == Direction::LatinToCyrillic)
                        a = Blocks::latinAsciiRun(s, i, until, table, out);
                    else
                        a = Blocks::additionalAsciiRun(s, i, until, table, out);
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
                    gatherOneUnitSteps(s + i, oneUnitSteps, v);
                    const int used = writeBlock<Resolver::MayNeedMatcher>(
                        s + i, v, Blocks::unitsToResolve(v, resolveMark), resolveAt, out, count, lastStart);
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
                    *out++ = table.matcherStep(s, length, i, units[s[i]], advance);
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
            if (!(e & ToMatch) && i < fastEnd) [[likely]] {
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

} // namespace run::walk
