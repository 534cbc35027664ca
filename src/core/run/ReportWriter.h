#pragma once

// The report writer of the walk: the line of each step, written through the general way or,
// on the kernels' fast paths, with fixed-size copies whose lengths and bounds are derived here
// from the report's texts (ReportText.h). Internal to run/.

#include "engine/Piece.h"
#include "run/Direction.h"
#include "run/ReportText.h"
#include "run/TextBuffer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace run::walk {

/// `n` units of text at `p`.
struct Span {
    const char16_t* p = nullptr;
    qsizetype n = 0;
    bool operator==(const Span& o) const {
        return n == o.n && std::memcmp(p, o.p, size_t(n) * sizeof(char16_t)) == 0;
    }
};

/// The kernels' bounds (kernels/WalkBounds.h), and the report's.
namespace bounds {
using namespace kernels::walk::bounds;
/// The length of a report text in units.
inline constexpr qsizetype lengthOf(std::u16string_view s) {
    return qsizetype(s.size());
}
/// The line of a block step of two to five units (ReportWriter::groupLine) is written in
/// copies: its group as GroupCopy units, texts::Equals as EqualsCopy, the stored piece,
/// texts::Ok as OkCopy.
inline constexpr qsizetype EqualsCopy = qsizetype(std::bit_ceil(texts::Equals.size()));
inline constexpr qsizetype OkCopy = qsizetype(std::bit_ceil(texts::Ok.size()));
/// Units past its start that those copies reach, each after the longest of what comes before.
inline constexpr qsizetype GroupLineReach =
    std::max({qsizetype(GroupCopy), engine::piece::MaxAdvance + EqualsCopy,
              engine::piece::MaxAdvance + lengthOf(texts::Equals) + engine::piece::StoreUnits,
              engine::piece::MaxAdvance + lengthOf(texts::Equals) + engine::piece::MaxInline + OkCopy});
/// The longest line of a step that consumes one unit on the fast paths (whose result is at most
/// MaxInline units).
inline constexpr qsizetype LongestUnitLine =
    std::max({1 + lengthOf(texts::Equals) + engine::piece::MaxInline + lengthOf(texts::Ok),
              1 + lengthOf(texts::NotFoundKept), 1 + lengthOf(texts::NotFound), lengthOf(texts::SpaceLine)});
/// Report lines up to this long are kept per unit and written with fixed-size copies: every
/// line a fast path writes, and every copy it makes, stays within this many units. A whole
/// number of 16-unit copies, 32 at least (LineCache::put).
inline constexpr qsizetype LineKept =
    (std::max({qsizetype(32), LongestUnitLine, GroupLineReach}) + 15) / 16 * 16;

/// The report's part of the kernels' output-capacity contract: before a kernel writes through
/// a raw pointer the lines of the steps that begin in the `n` source units ahead, the report
/// has room for report(n) units.
inline constexpr qsizetype report(qsizetype n) {
    return LineKept * (std::max<qsizetype>(n, 0) + 1);
}
} // namespace bounds

/// The units of a report text, padded with zeros to `Units` so that it is copied at once.
template <qsizetype Units> struct PaddedText {
    explicit constexpr PaddedText(std::u16string_view s) : length(qsizetype(s.size())) {
        std::copy(s.begin(), s.end(), units);
    }
    char16_t units[Units] = {};
    qsizetype length;
};

/// Appends the report line of one step through `put(units, count)`.
template <class Put> void appendLine(Put put, Direction direction, Span group, Span result) {
    auto putText = [&put](std::u16string_view s) { put(s.data(), qsizetype(s.size())); };
    if (!(result == group)) {
        put(group.p, group.n);
        putText(texts::Equals);
        put(result.p, result.n);
        putText(texts::Ok);
    } else if (direction != Direction::LatinToCyrillic) {
        put(group.p, group.n);
        putText(texts::NotFound);
    } else if (group.n == 1 && group.p[0] == u' ') {
        putText(texts::SpaceLine);
    } else {
        put(group.p, group.n);
        putText(texts::NotFoundKept);
    }
}

/// The report lines of the steps that consume one unit, kept per unit as they are first
/// needed: then a step writes its whole line with one or two fixed-size copies.
class LineCache {
public:
    static constexpr qsizetype Kept = bounds::LineKept;

    LineCache() : m_slots(static_cast<Slot*>(std::calloc(0x10000, sizeof(Slot)))) {
        if (!m_slots)
            throw std::bad_alloc();
        m_pool.resize(Kept);
    }

    struct Slot {
        std::uint32_t offset;
        std::uint32_t length; // 0: not built yet (a line is never empty); Long: not kept
    };
    static constexpr std::uint32_t Long = 0xFFFFFFFFu;

    /// The line of unit `c`, built from `group` and `result` the first time. Lines longer than
    /// Kept are not kept (length Long): the caller writes them the general way.
    Slot get(char16_t c, Direction direction, Span group, Span result) {
        const Slot slot = m_slots.get()[c];
        return slot.length ? slot : build(c, direction, group, result);
    }
    /// Writes a kept line at `to` (which has Kept units of room) and returns its end. Most lines
    /// are under 32 units: one 64-byte copy, a second one only for the longer.
    char16_t* put(char16_t* to, Slot slot) const {
        const char16_t* from = m_pool.data() + slot.offset;
        std::memcpy(to, from, 32 * sizeof(char16_t));
        if (slot.length > 32) [[unlikely]]
            std::memcpy(to + 32, from + 32, (Kept - 32) * sizeof(char16_t));
        return to + slot.length;
    }

private:
    // The rare case, kept out of line so that get() inlines into the loops.
#if defined(__GNUC__)
    __attribute__((noinline, cold))
#endif
    Slot
    build(char16_t c, Direction direction, Span group, Span result) {
        m_pool.resize(m_pool.size() - Kept);
        const size_t offset = m_pool.size();
        appendLine([this](const char16_t* p, qsizetype n) { m_pool.insert(m_pool.end(), p, p + n); },
                   direction, group, result);
        const size_t length = m_pool.size() - offset;
        Slot slot{std::uint32_t(offset), std::uint32_t(length)};
        if (length > size_t(Kept)) {
            m_pool.resize(offset);
            slot = {0, Long};
        }
        // So at most 65,536 kept lines: the offsets stay small.
        m_pool.resize(m_pool.size() + Kept);
        m_slots.get()[c] = slot;
        return slot;
    }

    struct Free {
        void operator()(Slot* p) const { std::free(p); }
    };
    std::unique_ptr<Slot, Free> m_slots;
    std::vector<char16_t> m_pool;
};

/// Writes the report of a walk. The kernel keeps the write position (the cursor) in a local,
/// so that it stays in a register: open() gives it, every line takes and returns it, close()
/// hands it back. Lines on the fast paths take at most what bounds::report() grants per step;
/// lines of any length go through the buffer, which then makes room again.
class ReportWriter {
public:
    ReportWriter(TextBuffer& log, Direction direction) : m_log(log), m_direction(direction) {}

    /// Room for `room` units through the fast paths; returns the cursor.
    char16_t* open(qsizetype room) {
        m_log.reserveMore(room);
        return m_log.end();
    }
    void close(char16_t* out) { m_log.setEnd(out); }

    /// The line of a step that consumed the one unit `c`, the unit as the step left it `group`.
    char16_t* unitLine(char16_t* out, char16_t c, char16_t group, Span result, qsizetype room) {
        const LineCache::Slot line = m_lines.get(c, m_direction, {&group, 1}, result);
        if (line.length != LineCache::Long) [[likely]]
            return m_lines.put(out, line);
        return anyLine(out, {&group, 1}, result, room);
    }

    /// The line of a block step of two to five units whose result differs from its group (the
    /// group has bounds::GroupCopy units readable), the result being the stored piece `e`.
    /// Writes within bounds::GroupLineReach units of `out`.
    static char16_t* groupLine(char16_t* out, Span group, std::uint64_t e) {
        char16_t* o = out;
        std::memcpy(o, group.p, bounds::GroupCopy * sizeof(char16_t));
        o += group.n;
        std::memcpy(o, Equals.units, sizeof Equals.units);
        o += Equals.length;
        std::memcpy(o, &e, sizeof e);
        o += engine::piece::length(e);
        std::memcpy(o, Ok.units, sizeof Ok.units);
        return o + Ok.length;
    }

    /// Any line, through the buffer; then room for `room` units again.
    char16_t* anyLine(char16_t* out, Span group, Span result, qsizetype room) {
        m_log.setEnd(out);
        appendLine([this](const char16_t* p, qsizetype n) { m_log.append(p, n); }, m_direction, group,
                   result);
        m_log.reserveMore(room);
        return m_log.end();
    }

private:
    static constexpr PaddedText<bounds::EqualsCopy> Equals{texts::Equals};
    static constexpr PaddedText<bounds::OkCopy> Ok{texts::Ok};

    TextBuffer& m_log;
    Direction m_direction;
    LineCache m_lines;
};

} // namespace run::walk
