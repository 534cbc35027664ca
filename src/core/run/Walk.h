#pragma once

// The walk through a text in one of the three directions, as the whole-text run
// (TranslationRun), the streaming run (StreamingRun) and conversion as you type see it: the
// Walker, the text it reads, where it stands between chunks, and the report writer. The chunks'
// loops are in WalkChunks.h, their block kernels in kernels/. Internal to run/.

#include "engine/Compiled.h"
#include "kernels/WalkBounds.h"
#include "run/TextBuffer.h"
#include "run/WordCapitals.h"

#include <QString>
#include <QStringView>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace run::walk {

using kernels::walk::Direction;

/// The direction a direction entry names: the two fixed entries, else an additional table.
Direction directionOf(const QString& entry, const QString& latinToCyrillic, const QString& cyrillicToLatin);

/// The report's first lines, for a run that starts at `start`.
QString reportHeader(const QTime& start);
/// The report's last line (no line break after it).
QString reportEnd(const QTime& end);

/// The kernels' bounds (kernels/WalkBounds.h), and the report's.
namespace bounds {
using namespace kernels::walk::bounds;
/// Report lines up to this long are kept per unit and written with fixed-size copies; every
/// line a fast path writes, and every copy it makes, stays within this many units.
inline constexpr qsizetype LineKept = 48;
static_assert(LineKept >= 32, "a kept line is written as a 32-unit copy and the rest");
// A block step's line: its group, " = ", a stored piece, "      -  OK\r\n" as a 16-unit copy.
static_assert(GroupCopy <= LineKept &&
              engine::piece::MaxAdvance + 3 + engine::piece::MaxInline + 16 <= LineKept);

/// The report's part of the kernels' output-capacity contract (bounds::result): before a kernel
/// writes the lines of the steps that begin in the `n` source units ahead, the report has room
/// for report(n) units.
inline constexpr qsizetype report(qsizetype n) {
    return LineKept * (std::max<qsizetype>(n, 0) + 1);
}
} // namespace bounds

/// Units of the text a streaming walk holds back at the end of what it has: a step reads at
/// most five units, and one that begins this far from the end reads only units it has.
inline constexpr qsizetype Hold = engine::piece::MaxAdvance + 1;

struct Piece {
    const char16_t* p = nullptr;
    qsizetype n = 0;
    bool operator==(const Piece& o) const {
        return n == o.n && std::memcmp(p, o.p, size_t(n) * sizeof(char16_t)) == 0;
    }
};

/// Appends the report line of one step through `put(units, count)`.
template <class Put> void appendLine(Put put, Direction direction, Piece group, Piece result) {
    static constexpr char16_t OkTail[] = u"      -  OK\r\n";
    static constexpr char16_t Equals[] = u" = ";
    static constexpr char16_t SpaceLine[] = u"Пробел - далее\r\n";
    static constexpr char16_t NotFoundKept[] = u" - символ не найден, оставлен без перевода\r\n";
    static constexpr char16_t NotFound[] = u" - символ не найден\r\n";
    auto putLiteral = [&put](const auto& s) { put(s, qsizetype(std::size(s)) - 1); };
    if (!(result == group)) {
        put(group.p, group.n);
        putLiteral(Equals);
        put(result.p, result.n);
        putLiteral(OkTail);
    } else if (direction != Direction::LatinToCyrillic) {
        put(group.p, group.n);
        putLiteral(NotFound);
    } else if (group.n == 1 && group.p[0] == u' ') {
        putLiteral(SpaceLine);
    } else {
        put(group.p, group.n);
        putLiteral(NotFoundKept);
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
    Slot get(char16_t c, Direction direction, Piece group, Piece result) {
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
    build(char16_t c, Direction direction, Piece group, Piece result) {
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
    char16_t* unitLine(char16_t* out, char16_t c, char16_t group, Piece result, qsizetype room) {
        const LineCache::Slot line = m_lines.get(c, m_direction, {&group, 1}, result);
        if (line.length != LineCache::Long) [[likely]]
            return m_lines.put(out, line);
        return anyLine(out, {&group, 1}, result, room);
    }

    /// The line of a block step of two to five units whose result differs from its group (the
    /// group has bounds::GroupCopy units readable), the result being the stored piece `e`.
    static char16_t* groupLine(char16_t* out, Piece group, std::uint64_t e) {
        static constexpr char16_t EqualsWord[4] = {u' ', u'=', u' ', 0};
        static constexpr char16_t OkWord[16] = {u' ', u' ', u' ', u' ', u' ',  u' ', u'-',
                                                u' ', u' ', u'O', u'K', u'\r', u'\n'};
        char16_t* o = out;
        std::memcpy(o, group.p, bounds::GroupCopy * sizeof(char16_t));
        o += group.n;
        std::memcpy(o, EqualsWord, sizeof EqualsWord);
        o += 3;
        std::memcpy(o, &e, sizeof e);
        o += engine::piece::length(e);
        std::memcpy(o, OkWord, sizeof OkWord);
        return o + 13;
    }

    /// Any line, through the buffer; then room for `room` units again.
    char16_t* anyLine(char16_t* out, Piece group, Piece result, qsizetype room) {
        m_log.setEnd(out);
        appendLine([this](const char16_t* p, qsizetype n) { m_log.append(p, n); }, m_direction, group,
                   result);
        m_log.reserveMore(room);
        return m_log.end();
    }

private:
    TextBuffer& m_log;
    Direction m_direction;
    LineCache m_lines;
};

/// Where a walk stands between chunks: its position in the text and what it carries from one
/// chunk to the next.
struct Position {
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
    void chunk(Position& w, qsizetype chunkEnd, Text t, TextBuffer& result, ReportWriter* report) const;

    /// The general step at `pos`: for the progress display.
    engine::Step step(Text t, qsizetype pos) const;

private:
    void wordCapitalsChunk(Position& w, qsizetype chunkEnd, Text t, TextBuffer& result,
                           ReportWriter* report) const;

    Direction m_direction;
    bool m_wordCapitals = false;
    std::shared_ptr<const engine::CompiledLatinTable> m_latin;
    std::shared_ptr<const engine::CompiledCyrillicTable> m_cyrillic;
    std::shared_ptr<const engine::CompiledAdditionalTable> m_additional;
};

} // namespace run::walk
