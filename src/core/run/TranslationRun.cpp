#include "run/TranslationRun.h"

#include "engine/Compiled.h"
#include "run/TextBuffer.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/StandardTableStore.h"

#include <QElapsedTimer>
#include <QLocale>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace run {

namespace {

enum class Direction { LatinToCyrillic, CyrillicToLatin, Additional };

// The stop flag and the clock for progress are looked at once per chunk of steps rather than
// at every step: a chunk takes well under a millisecond, so a stop still ends the run at once.
constexpr qsizetype StepsPerChunk = 4096;
constexpr qint64 ProgressIntervalMs = 40;

constexpr char16_t OkTail[] = u"      -  OK\r\n";
constexpr char16_t Equals[] = u" = ";
constexpr char16_t SpaceLine[] = u"Пробел - далее\r\n";
constexpr char16_t NotFoundKept[] = u" - символ не найден, оставлен без перевода\r\n";
constexpr char16_t NotFound[] = u" - символ не найден\r\n";

struct Piece {
    const char16_t* p = nullptr;
    qsizetype n = 0;
    bool operator==(const Piece& o) const {
        return n == o.n && std::memcmp(p, o.p, size_t(n) * sizeof(char16_t)) == 0;
    }
};

/// What a step consumed, as the report names it: the characters as they stand in the source
/// when the step moved on by more than one, else the one character as the step left it.
struct Group {
    const char16_t* source = nullptr;
    qsizetype n = 1;
    char16_t unit = 0;
    Piece piece() const { return source ? Piece{source, n} : Piece{&unit, 1}; }
};

/// Appends the report line of one step through `put(units, count)`.
template <class Put> void appendLine(Put put, Direction direction, Piece group, Piece result) {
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

bool latinCapital(const char16_t* upperOf, char16_t c) {
    return c != u'`' && c != u'\'' && upperOf[c] == c;
}

/// One step done the general way, for the units the per-unit tables leave to it, for the
/// end of the text and for the progress display: appends the step's result to `out`, tells
/// what the report names as consumed, and returns how far the position moves on.
class Steps {
public:
    Steps(Direction direction, const char16_t* s, qsizetype length, const engine::CompiledLatinTable* latin,
          const engine::CompiledCyrillicTable* cyrillic, const engine::CompiledAdditionalTable* additional,
          const std::vector<Piece>* values)
        : m_direction(direction), m_s(s), m_length(length), m_latin(latin), m_cyrillic(cyrillic),
          m_additional(additional), m_values(values) {}

    qsizetype step(qsizetype pos, TextBuffer& out, Group& group) const {
        const char16_t c = m_s[pos];
        switch (m_direction) {
        case Direction::LatinToCyrillic: {
            static constexpr char16_t fixed[2][3][3] = {{u"в", u"кс", u"кв"}, {u"В", u"КС", u"КВ"}};
            const char16_t a = m_lowerOf[c];
            // The grave accent and the apostrophe stand for ъ and ь and are never capitals.
            const bool capital = latinCapital(m_upperOf, c);
            group = {nullptr, 1, a};
            if (a == u'w' || a == u'x' || a == u'q') {
                const int rule = a == u'w' ? 0 : a == u'x' ? 1 : 2;
                out.append(fixed[capital][rule], rule == 0 ? 1 : 2);
                return 1;
            }
            const engine::Match m = m_latin->find(m_s, m_length, pos);
            if (m.index < 0) {
                out.append(capital ? m_upperOf[a] : a);
                return 1;
            }
            if (m.nominal > 1)
                group = {m_s + pos, std::min<qsizetype>(m.nominal, m_length - pos)};
            out.append(m_latin->letter(m.index, capital));
            return m.nominal;
        }
        case Direction::CyrillicToLatin: {
            group = {nullptr, 1, m_lowerOf[c]};
            const std::uint64_t e = m_cyrillic->units()[c];
            if (e & engine::piece::Slow) {
                out.append(m_cyrillic->output(c));
            } else {
                char16_t units[4];
                std::memcpy(units, &e, sizeof units);
                out.append(units, engine::piece::length(e) & 3); // inline pieces hold at most three
            }
            return 1;
        }
        case Direction::Additional: {
            const engine::Match m = m_additional->find(m_s, m_length, pos);
            if (m.index < 0) {
                group = {nullptr, 1, c};
                out.append(c);
                return 1;
            }
            group = {m_s + pos, std::min<qsizetype>(m.nominal, m_length - pos)};
            const Piece v = (*m_values)[size_t(m.index)];
            out.append(v.p, v.n);
            return m.nominal;
        }
        }
        return 1;
    }

    /// Status panel 5 for the step at `pos`: its first character as the step left it.
    QString panel5(qsizetype pos) const {
        const char16_t c = m_direction == Direction::Additional ? m_s[pos] : m_lowerOf[m_s[pos]];
        return QString(QChar(c));
    }
    QString result(qsizetype pos) const {
        TextBuffer out;
        Group g;
        step(pos, out, g);
        return out.take();
    }

private:
    Direction m_direction;
    const char16_t* m_s;
    qsizetype m_length;
    const engine::CompiledLatinTable* m_latin;
    const engine::CompiledCyrillicTable* m_cyrillic;
    const engine::CompiledAdditionalTable* m_additional;
    const std::vector<Piece>* m_values;
    const char16_t* m_lowerOf = engine::lowerTable();
    const char16_t* m_upperOf = engine::upperTable();
};

/// The report lines of the steps that consume one unit, kept per unit as they are first
/// needed: then a step writes its whole line with one or two fixed-size copies.
class LineCache {
public:
    // Lines up to this long are kept; the pool and the report keep this much room past their
    // ends for the copies.
    static constexpr qsizetype Kept = 48;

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

// Stores a packed piece with one 8-byte write; the caller has made room for four units.
inline char16_t* putPiece(char16_t* out, std::uint64_t e) {
    std::memcpy(out, &e, sizeof e);
    return out + engine::piece::length(e);
}

/// The steps from `i` on, up to `end` or the first unit that needs the general step, for a
/// walk without report: every such step consumes its one unit. Four units at a time where it
/// can. Returns where it stopped; `out` moves on past what it wrote.
inline qsizetype runFast(const char16_t* __restrict s, qsizetype i, qsizetype end,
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

/// What the loops read besides the source.
struct Tables {
    const std::uint64_t* units = nullptr;
    const engine::CompiledLatinTable* latin = nullptr;
    const engine::CompiledAdditionalTable* additional = nullptr;
    const std::uint64_t* packedValues = nullptr; ///< the values as pieces (Slow: longer than three)
    const Piece* values = nullptr;
};

/// Where a walk stands between chunks.
struct Walk {
    qsizetype pos = 0;
    qsizetype last = 0; ///< where the last step began
    qint64 steps = 0;
};

// The Latin-to-Cyrillic and additional-table walks go through the text in blocks of units: first
// every unit's one-unit step from the per-unit table, then the steps at the units that may begin
// a longer entry or key are resolved, then the block is written out, skipping the units those
// steps consumed. No branch depends on whether a group matched, and a block reads at most
// BlockReach units past its end, so blocks stop short of the text's end.
constexpr int BlockUnits = 32;
constexpr int BlockReach = 8;

/// A covered unit: consumed by the step before it, it writes nothing and begins no step.
constexpr std::uint64_t Covered = std::uint64_t(1) << 61;

struct Block {
    std::uint64_t e[BlockUnits + 4]; ///< per unit its step, or its length zeroed and Covered
    int steps = 0;                   ///< steps that begin in the block
    int lastStart = 0;               ///< where the last of them begins
    int next = 0;                    ///< where the next block begins: past the last step's units
};

/// Resolves the block at `s`, which begins a step. False when a step needs the general way.
template <Direction D>
inline bool resolveBlock(const char16_t* __restrict s, const std::uint64_t* __restrict table,
                         const Tables& tables, Block& b) {
    using namespace engine::piece;
    std::uint64_t slow = 0;
    for (int k = 0; k < BlockUnits; ++k) {
        const std::uint64_t e = table[s[k]];
        b.e[k] = e;
        slow |= (e >> 63) << k;
    }
    constexpr int MaxAdvance = D == Direction::LatinToCyrillic ? 3 : 5;
    int freeFrom = 0; // the first unit not consumed by the steps resolved so far
    int covered = 0;
    int lastStart = BlockUnits - 1;
    const auto latin =
        D == Direction::LatinToCyrillic ? tables.latin->resolver() : engine::CompiledLatinTable::Resolver{};
    const auto additional = D == Direction::Additional ? tables.additional->resolver()
                                                       : engine::CompiledAdditionalTable::Resolver{};
    while (slow) {
        const int k = std::countr_zero(slow);
        slow &= slow - 1;
        if (k < freeFrom)
            continue;
        std::uint64_t r;
        if constexpr (D == Direction::LatinToCyrillic) {
            r = latin(s + k, b.e[k]);
        } else {
            r = additional(s + k, b.e[k]);
            if (r & Slow) [[unlikely]]
                return false;
        }
        const int adv = advance(r);
        b.e[k] = r;
        for (int m = 1; m < MaxAdvance; ++m) {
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

// A run of one-unit steps within a block is copied as one piece of this many units; the runs'
// source and the result have that much room past what a run holds.
constexpr int RunCopy = 32;
static_assert(BlockUnits <= RunCopy, "a run within a block is copied at once");

/// The steps of the block at `s` (which begins a step) for a walk without report, written
/// through `out`: the units whose step is one unit of output are gathered first, then each run
/// of them up to the next Odd unit is written with one fixed-size copy. Returns how many units
/// the steps consumed: at least BlockUnits, or fewer when a step needs the general way (the
/// block then ends where that step begins). Adds the steps to `steps` and, when there were
/// any, sets `lastStart` to where the last began.
template <Direction D>
inline int writeBlock(const char16_t* __restrict s, const std::uint64_t* __restrict table,
                      const Tables& tables, char16_t*& out, qint64& steps, int& lastStart) {
    using namespace engine::piece;
    char16_t v[BlockUnits + RunCopy];
    std::uint64_t odd = 0;
#pragma GCC unroll 8
    for (int k = 0; k < BlockUnits; ++k) {
        const std::uint64_t e = table[s[k]];
        v[k] = char16_t(e);
        odd |= (e >> OddShift & 1) << k;
    }
    const auto resolve = [&tables] {
        if constexpr (D == Direction::LatinToCyrillic)
            return tables.latin->resolver();
        else
            return tables.additional->resolver();
    }();
    // Every Odd unit's step first, whether an earlier step consumes the unit or not: these
    // lookups do not depend on each other.
    int at[BlockUnits];
    std::uint64_t resolved[BlockUnits];
    int odds = 0;
    for (; odd; odd &= odd - 1, ++odds) {
        const int j = std::countr_zero(odd);
        at[odds] = j;
        resolved[odds] = resolve(s + j, table[s[j]]);
    }
    char16_t* __restrict o = out;
    int cur = 0; // the first unit the steps so far have not consumed
    int count = 0;
    int lastOdd = -1;
    for (int n = 0; n < odds; ++n) {
        const int j = at[n];
        if (j < cur)
            continue;
        const std::uint64_t r = resolved[n];
        std::memcpy(o, v + cur, RunCopy * sizeof(char16_t));
        o += j - cur;
        count += j - cur;
        if (D == Direction::Additional && (r & Slow)) [[unlikely]] {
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
        std::memcpy(o, v + cur, RunCopy * sizeof(char16_t));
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

/// One chunk of steps from w.pos up to `chunkEnd` (the last step may run past it), in blocks
/// where it can and with the general step for the rest. `Report`: writes the report lines too.
template <Direction D, bool Report>
void runChunk(Walk& w, qsizetype chunkEnd, const char16_t* s, qsizetype length, const Tables& tables,
              const Steps& steps, TextBuffer& result, TextBuffer& log, LineCache& lines) {
    using engine::piece::Slow;
    const std::uint64_t* table = tables.units;
    // A step writes at most this much through the fast paths (кс, or an inline piece), and a
    // report line at most LineCache::Kept units.
    constexpr qsizetype MaxFast = D == Direction::LatinToCyrillic ? 2 : engine::piece::MaxInline;
    // A block writes whole copies of 32 units.
    constexpr qsizetype Spare = 40;
    // The last block of a chunk may end past the chunk's end.
    const qsizetype roomEnd = chunkEnd + BlockUnits + BlockReach;
    auto resultRoom = [roomEnd](qsizetype from) {
        return MaxFast * std::max<qsizetype>(roomEnd - from, 0) + Spare;
    };
    auto logRoom = [roomEnd](qsizetype from) {
        return LineCache::Kept * (std::max<qsizetype>(roomEnd - from, 0) + 1);
    };
    result.reserveMore(resultRoom(w.pos));
    if (Report)
        log.reserveMore(logRoom(w.pos));
    char16_t* out = result.end();
    char16_t* logOut = Report ? log.end() : nullptr;
    const char16_t* lowerOf = engine::lowerTable();
    qsizetype i = w.pos;
    qint64 count = 0;
    qsizetype last = w.last;
    // Writes a report line of any length through `log`, and makes room for the rest of the
    // chunk again.
    auto appendLogLine = [&](qsizetype from, Piece group, Piece piece) {
        log.setEnd(logOut);
        appendLine([&log](const char16_t* p, qsizetype n) { log.append(p, n); }, D, group, piece);
        log.reserveMore(logRoom(from));
        logOut = log.end();
    };
    // Blocks may start up to here: their steps then read only units of the text.
    const qsizetype blockLimit = length - BlockUnits - BlockReach;
    while (i < chunkEnd) {
        qsizetype generalEnd = chunkEnd;
        if constexpr (D != Direction::CyrillicToLatin) {
            if (!Report && i <= blockLimit) {
                int lastStart = 0;
                const qint64 before = count;
                const int used = writeBlock<D>(s + i, table, tables, out, count, lastStart);
                if (count != before)
                    last = i + lastStart;
                i += used;
                if (used >= BlockUnits) [[likely]]
                    continue;
                generalEnd = std::min(chunkEnd, i + BlockUnits);
            } else if (Report && i <= blockLimit) {
                Block b;
                if (resolveBlock<D>(s + i, table, tables, b)) [[likely]] {
                    if constexpr (!Report) {
                        char16_t* __restrict o = out;
                        for (int k = 0; k < BlockUnits; ++k)
                            o = putPiece(o, b.e[k]);
                        out = o;
                    } else {
                        for (int k = 0; k < BlockUnits; ++k) {
                            const std::uint64_t e = b.e[k];
                            char16_t* const at = out;
                            out = putPiece(out, e);
                            if (!(e & (Covered | std::uint64_t(6) << engine::piece::AdvanceShift)))
                                [[likely]] {
                                const char16_t c = s[i + k];
                                const char16_t group = D == Direction::Additional ? c : lowerOf[c];
                                const LineCache::Slot line = lines.get(c, D, {&group, 1}, {at, out - at});
                                if (line.length != LineCache::Long) [[likely]]
                                    logOut = lines.put(logOut, line);
                                else
                                    appendLogLine(i + k, {&group, 1}, {at, out - at});
                                continue;
                            }
                            if (e & Covered)
                                continue;
                            // A step of two to five units: its group as it stands in the source.
                            const qsizetype n = engine::piece::advance(e);
                            const Piece group{s + i + k, n};
                            const Piece piece{at, out - at};
                            if (D == Direction::Additional && piece == group) {
                                appendLogLine(i + k, group, piece);
                                continue;
                            }
                            static constexpr char16_t EqualsWord[4] = {u' ', u'=', u' ', 0};
                            static constexpr char16_t OkWord[16] = {u' ', u' ', u' ', u' ', u' ',  u' ', u'-',
                                                                    u' ', u' ', u'O', u'K', u'\r', u'\n'};
                            char16_t* o = logOut;
                            std::memcpy(o, group.p, 8 * sizeof(char16_t)); // BlockReach units are there
                            o += n;
                            std::memcpy(o, EqualsWord, sizeof EqualsWord);
                            o += 3;
                            o = putPiece(o, e);
                            std::memcpy(o, OkWord, sizeof OkWord);
                            logOut = o + 13;
                        }
                    }
                    count += b.steps;
                    last = i + b.lastStart;
                    i += b.next;
                    continue;
                }
                generalEnd = std::min(chunkEnd, i + BlockUnits);
            }
        }
        // In the Latin-to-Cyrillic direction the last character's group is read from the source,
        // as the step then moves past the end: the general step handles it.
        const qsizetype fastEnd =
            (Report && D == Direction::LatinToCyrillic) ? std::min(generalEnd, length - 1) : generalEnd;
        while (i < generalEnd) {
            if (!Report) {
                const qsizetype from = i;
                i = runFast(s, i, generalEnd, table, out);
                if (i != from) {
                    count += i - from;
                    last = i - 1;
                }
                if (i >= generalEnd)
                    break;
                // A unit that may begin a longer entry or key.
                if constexpr (D == Direction::LatinToCyrillic) {
                    last = i;
                    ++count;
                    qsizetype advance;
                    *out++ = tables.latin->stepSlow(s, length, i, table[s[i]], advance);
                    i += advance;
                    continue;
                } else if constexpr (D == Direction::Additional) {
                    last = i;
                    ++count;
                    const engine::Match m = tables.additional->find(s, length, i);
                    if (m.index < 0) {
                        *out++ = s[i];
                        i += 1;
                        continue;
                    }
                    i += m.nominal;
                    const std::uint64_t v = tables.packedValues[m.index];
                    if (!(v & Slow)) {
                        out = putPiece(out, v);
                        continue;
                    }
                    const Piece value = tables.values[m.index];
                    result.setEnd(out);
                    result.append(value.p, value.n);
                    result.reserveMore(resultRoom(i));
                    out = result.end();
                    continue;
                }
            }
            last = i;
            ++count;
            const char16_t c = s[i];
            const std::uint64_t e = table[c];
            if (!(e & Slow) && i < fastEnd) [[likely]] {
                char16_t* const at = out;
                out = putPiece(out, e);
                ++i;
                if (Report) {
                    const char16_t group = D == Direction::Additional ? c : lowerOf[c];
                    const LineCache::Slot line = lines.get(c, D, {&group, 1}, {at, out - at});
                    if (line.length != LineCache::Long) [[likely]]
                        logOut = lines.put(logOut, line);
                    else
                        appendLogLine(i, {&group, 1}, {at, out - at});
                }
                continue;
            }
            result.setEnd(out);
            const qsizetype before = result.size();
            Group group;
            i += steps.step(i, result, group);
            if (Report)
                appendLogLine(i, group.piece(), {result.data() + before, result.size() - before});
            // The general step may have grown the result: make room for the rest of the chunk again.
            result.reserveMore(resultRoom(i));
            out = result.end();
        }
    }
    result.setEnd(out);
    if (Report)
        log.setEnd(logOut);
    w.pos = i;
    w.last = last;
    w.steps += count;
}

/// Walks the whole source chunk by chunk, serving the stop flag and the progress display
/// between chunks. Returns false when a stop was asked for.
template <Direction D, bool Report>
bool walk(const char16_t* s, qsizetype length, const Tables& table, const Steps& steps, TextBuffer& result,
          TextBuffer& log, engine::EngineState& engine, RunObserver* observer) {
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    LineCache lines;
    Walk w;
    while (w.pos < length) {
        if (engine.StopTrans.load(std::memory_order_relaxed) == 1)
            return false;
        runChunk<D, Report>(w, std::min(length, w.pos + StepsPerChunk), s, length, table, steps, result, log,
                            lines);
        if (observer && sinceProgress.elapsed() >= ProgressIntervalMs) {
            sinceProgress.restart();
            observer->progress({w.steps, steps.panel5(w.last), steps.result(w.last)});
        }
    }
    if (observer)
        observer->progress({w.steps, steps.panel5(w.last), steps.result(w.last)});
    return true;
}

template <Direction D>
bool walkDirection(bool report, const char16_t* s, qsizetype length, const Tables& table, const Steps& steps,
                   TextBuffer& result, TextBuffer& log, engine::EngineState& engine, RunObserver* observer) {
    return report ? walk<D, true>(s, length, table, steps, result, log, engine, observer)
                  : walk<D, false>(s, length, table, steps, result, log, engine, observer);
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString elapsedText(const QTime& start, const QTime& end) {
    int seconds = end.msecsSinceStartOfDay() / 1000 - start.msecsSinceStartOfDay() / 1000;
    // A run that starts before midnight and ends after it.
    if (seconds < 0)
        seconds += 24 * 60 * 60;
    return twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
}

/// Converts the source in the given direction into `result` and, when `report`, `log`.
bool convertSource(Direction direction, const QString& source, const engine::StandardTable& table,
                   const engine::AdditionalTable& additional, bool report, TextBuffer& result,
                   TextBuffer& log, engine::EngineState& engine, RunObserver* observer) {
    const char16_t* s = units(source);
    const qsizetype length = source.size();
    switch (direction) {
    case Direction::LatinToCyrillic: {
        const engine::CompiledLatinTable compiled(table);
        const Steps steps(direction, s, length, &compiled, nullptr, nullptr, nullptr);
        Tables tables;
        tables.units = compiled.units();
        tables.latin = &compiled;
        return walkDirection<Direction::LatinToCyrillic>(report, s, length, tables, steps, result, log,
                                                         engine, observer);
    }
    case Direction::CyrillicToLatin: {
        const engine::CompiledCyrillicTable compiled(table);
        const Steps steps(direction, s, length, nullptr, &compiled, nullptr, nullptr);
        Tables tables;
        tables.units = compiled.units();
        return walkDirection<Direction::CyrillicToLatin>(report, s, length, tables, steps, result, log,
                                                         engine, observer);
    }
    case Direction::Additional: {
        const engine::CompiledAdditionalTable compiled(additional);
        std::vector<Piece> values;
        std::vector<std::uint64_t> packed;
        values.reserve(size_t(additional.values.size()));
        packed.reserve(size_t(additional.values.size()));
        for (const QString& v : additional.values) {
            values.push_back({units(v), v.size()});
            packed.push_back(engine::piece::pack(v));
        }
        const Steps steps(direction, s, length, nullptr, nullptr, &compiled, &values);
        Tables tables;
        tables.units = compiled.units();
        tables.additional = &compiled;
        tables.packedValues = packed.data();
        tables.values = values.data();
        return walkDirection<Direction::Additional>(report, s, length, tables, steps, result, log, engine,
                                                    observer);
    }
    }
    return false;
}

const QString& sourceOf(const RunInput& input) {
    return (!input.selectedText.isEmpty() && input.transSelect) ? input.selectedText : input.srcText;
}

Direction directionOf(const RunInput& input) {
    return input.direction == input.NaTranslateLR   ? Direction::LatinToCyrillic
           : input.direction == input.NaTranslateRL ? Direction::CyrillicToLatin
                                                    : Direction::Additional;
}

} // namespace

QTime systemTimeOfDay() {
    return QTime::currentTime();
}

QString timeText(const QTime& t) {
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long format may name the time zone; a time of day has none.
    format.remove(QLatin1Char('t'));
    return locale.toString(t, format.trimmed());
}

base::Expected<RunResult, RunError> RunTranslation(const RunInput& input, engine::EngineState& engine,
                                                   RunObserver* observer, const Clock& clock) {
    if (input.srcText.isEmpty()) {
        RunResult result;
        result.outcome = RunOutcome::EmptySource;
        result.endText = QStringLiteral("Нет текста для перевода...");
        return result;
    }
    const qsizetype length = sourceOf(input).size();
    if (input.showLog && length > MaxReportedSourceLength)
        return base::unexpected(RunError{RunError::Kind::TooLargeForReport, length, MaxReportedSourceLength});
    const QTime start = clock();
    std::optional<engine::StandardTable> reloaded;
    if (input.tableSource == TableSource::Store) {
        reloaded.emplace();
        tables::LoadStandartSymbols(*reloaded);
    }
    engine::AdditionalTable additional;
    // The additional table is read once, at the start of the run.
    if (directionOf(input) == Direction::Additional)
        additional = tables::loadAdditionalTable(input.FullSymbFileName, input.direction);
    RunResult result = convertLoaded(input, start, reloaded ? *reloaded : input.StandardTable, additional,
                                     engine, observer, clock);
    result.StandardTable = std::move(reloaded);
    return result;
}

RunResult RunTranslation(const RunInput& input, engine::StandardTable& StandardTable,
                         engine::EngineState& engine, RunObserver* observer, const Clock& clock,
                         TableSource tableSource) {
    RunInput given = input;
    given.tableSource = tableSource;
    if (tableSource == TableSource::AsGiven)
        given.StandardTable = StandardTable;
    base::Expected<RunResult, RunError> run = RunTranslation(given, engine, observer, clock);
    if (!run) {
        RunResult refused;
        refused.outcome = RunOutcome::TooLargeForReport;
        refused.sourceLength = run.error().sourceLength;
        refused.message =
            QStringLiteral("Текст слишком велик для отчета о переводе: %1 символов, отчет строится "
                           "не более чем для %2. Отключите отчет о переводе или переведите текст "
                           "по частям.")
                .arg(run.error().sourceLength)
                .arg(run.error().limit);
        return refused;
    }
    if (run->StandardTable)
        StandardTable = *run->StandardTable;
    return std::move(run).value();
}

RunResult convertLoaded(const RunInput& input, const QTime& start, const engine::StandardTable& StandardTable,
                        const engine::AdditionalTable& additional, engine::EngineState& engine,
                        RunObserver* observer, const Clock& clock) {
    RunResult result;
    const QString& source = sourceOf(input);
    const qsizetype length = source.size();
    result.sourceLength = length;
    result.progressMaximum =
        length == 1 ? 2 : int(std::min<qsizetype>(length, std::numeric_limits<int>::max()));
    result.showLog = input.showLog;

    RunStarted started;
    started.progressMaximum = result.progressMaximum;
    started.showProgress = input.visibleProcess;
    started.showLog = input.showLog;
    if (input.showLog)
        started.reportHeader =
            QStringLiteral("Отчет о переводе!\r\nНачало: ") + timeText(start) + QStringLiteral("\r\n");
    started.status = QStringLiteral("Идет кодирование/декодирование, подождите...");
    if (observer)
        observer->started(started);

    const Direction direction = directionOf(input);
    // Room for the usual result at once; a longer one grows as it goes.
    TextBuffer resultText(direction == Direction::LatinToCyrillic ? length + 16 : length + length / 4 + 16);
    TextBuffer log(input.showLog ? started.reportHeader.size() + length * 20 + 64 : 0);
    if (input.showLog)
        log.append(started.reportHeader);
    RunObserver* progress = input.visibleProcess ? observer : nullptr;
    const bool finished = convertSource(direction, source, StandardTable, additional, input.showLog,
                                        resultText, log, engine, progress);

    result.reportWritten = true;
    if (!finished) {
        result.outcome = RunOutcome::Stopped;
        result.txtLog = log.take();
        result.status = QStringLiteral("Перевод остановлен.");
        return result;
    }
    const QTime end = clock();
    log.append(QStringView(u"Окончание: "));
    log.append(timeText(end));
    result.outcome = RunOutcome::Finished;
    result.txtLog = log.take();
    result.endText = resultText.take();
    result.status = QStringLiteral("Завершено. Исх. симв: ") + QString::number(length) +
                    QStringLiteral(", кон. символов: ") + QString::number(result.endText.size()) +
                    QStringLiteral(" за ") + elapsedText(start, end) + QStringLiteral(" сек.");
    return result;
}

} // namespace run
