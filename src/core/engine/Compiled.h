#pragma once

#include "engine/Engine.h"
#include "engine/Piece.h"
#include "engine/StandardTable.h"

#include <QStringView>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace engine {

// The step rules of the three directions, each written once here. The run walks the text with
// the per-unit tables and resolvers below and calls step() where they leave a unit to it.

/// Latin to Cyrillic: a unit counts as a capital when upper-casing leaves it unchanged. The grave
/// accent and the apostrophe stand for ъ and ь and are never capitals.
bool latinCapital(char16_t c);
/// The same, with upperTable() at hand.
inline bool latinCapital(char16_t c, const char16_t* upper) {
    return c != u'`' && c != u'\'' && upper[c] == c;
}

/// Latin to Cyrillic: the fixed result of w, x and q (by the lower case of the unit), which comes
/// before any table entry: "в", "кс", "кв", upper-cased for a capital. Empty for other units.
QStringView fixedLatinRule(char16_t lower, bool capital);

/// The longest result the fixed rule gives, in units.
inline constexpr qsizetype FixedRuleUnits = 2;

/// Every unit whose simple lower case is `lower`, `lower` itself included when it maps to
/// itself ("k" gives k, K and the Kelvin sign).
std::span<const char16_t> unitsLoweringTo(char16_t lower);

/// A table of 65,536 pieces for one run: a fixed base with the entries of the run's table laid
/// over it. Owned by its compiled table: a run builds its own.
class UnitTable {
public:
    /// Every unit's entry as `base` writes them (all 65,536), to be overlaid by set().
    explicit UnitTable(void (*base)(std::uint64_t* entries));
    void set(char16_t c, std::uint64_t e) { m_data[c] = e; }
    std::uint64_t operator[](char16_t c) const { return m_data[c]; }
    const std::uint64_t* data() const { return m_data.get(); }

    /// Builds singles(): call once, after the last set().
    void seal();
    /// Per unit, the one unit a step of that unit alone writes, for the units that are not
    /// Odd; oddMark() for the Odd units. No unit that is not Odd gives oddMark(), so a loop
    /// finds the Odd units of a piece of text by comparing, several at once.
    const char16_t* singles() const { return m_singles.get(); }
    char16_t oddMark() const { return m_oddMark; }

private:
    std::unique_ptr<std::uint64_t[]> m_data;
    std::unique_ptr<char16_t[]> m_singles;
    char16_t m_oddMark = 0;
};

/// What a block kernel needs to walk text of ASCII units (below 128) without resolving every
/// Odd unit: per unit its step when it consumes just itself (its single), and four tables by
/// nibble that mark the units `a` followed by `b` where a step may be more than that:
/// firstLo[a & 15] & firstHi[a >> 4] & nextLo[b & 15] & nextHi[b >> 4] is not 0. The mark may
/// stand where the resolver gives the single of `a` with advance 1; it never lacks where it
/// does not.
struct AsciiClasses {
    static constexpr int Units = 128;
    static constexpr int Groups = Units / 16;
    alignas(16) std::uint8_t firstLo[16] = {};
    alignas(16) std::uint8_t firstHi[16] = {};
    alignas(16) std::uint8_t nextLo[16] = {};
    alignas(16) std::uint8_t nextHi[16] = {};
    // The singles, by the units' groups of 16 (their high nibble), as a shuffle looks them up:
    // keep[g] is 0xFF when every unit of group g is its own single; the other groups are listed
    // in `changed`. A unit whose step is always resolved counts as its own single.
    alignas(16) std::uint8_t keep[16] = {};
    struct Group {
        alignas(16) std::uint8_t key[16];  ///< g << 4 in each byte, g the group's high nibble
        alignas(16) std::uint8_t low[16];  ///< the low bytes of its singles, by low nibble
        alignas(16) std::uint8_t high[16]; ///< their high bytes
    };
    Group changed[Groups] = {};
    int changedCount = 0;

    /// What a compiled table tells per unit below 128.
    struct Unit {
        char16_t single = 0;        ///< the one unit a step of the unit alone writes, when it is one
        bool always = false;        ///< its step is to be resolved whatever follows
        std::uint64_t next[2] = {}; ///< the units after it that may continue a longer step, as bits
    };
    /// Gathers units of equal `next` into classes of their own, up to seven; the eighth bit
    /// marks the `always` units.
    explicit AsciiClasses(const std::array<Unit, Units>& units);
    AsciiClasses() = default;
};

/// One step done the general way: what it writes, how far the position moves on, and what the
/// report names as consumed.
struct Step {
    /// The step's result.
    QStringView result() const { return m_p ? QStringView(m_p, m_n) : QStringView(m_own, m_n); }
    /// How far the position moves on: the step's nominal group length, so past the end of the
    /// text near its end.
    qsizetype nominal = 1;
    /// The report's group: 0 when it is the one unit `unit` (as the step left it), else this many
    /// units of the source as they stand, from the step's position.
    qsizetype group = 0;
    char16_t unit = 0;

    void setResult(QStringView s) {
        m_p = s.utf16();
        m_n = s.size();
    }
    void setResult(char16_t c) {
        m_own[0] = c;
        m_p = nullptr;
        m_n = 1;
    }
    void setInline(std::uint64_t e) {
        std::memcpy(m_own, &e, sizeof m_own);
        m_p = nullptr;
        m_n = piece::length(e) & 3; // inline pieces hold at most three units
    }

private:
    const char16_t* m_p = nullptr;
    qsizetype m_n = 0;
    char16_t m_own[piece::MaxInline] = {};
};

// Compiled forms of the tables, built once per run. They answer exactly what the plain step
// algorithms answer (same letter, same number of characters consumed, same ties), but find the
// answer in a few array lookups instead of scanning the table three times per step.

/// The standard table compiled for the Latin-to-Cyrillic direction. Its one index of the entries:
/// every unit that stands in an entry of one to three characters gets a small id (by its lower
/// case; 0: in none); a cell per id holds the one-character entry's letters, a cell per pair of
/// ids the two-character entry's letters and the row of the three-character entries beginning
/// with that pair (engine/Piece.h, paircell). Every cell keeps the lowest index's entry.
class CompiledLatinTable {
public:
    explicit CompiledLatinTable(const StandardTable& table);

    /// The step at text[pos], pos < length.
    Step step(const char16_t* text, qsizetype length, qsizetype pos) const;

    /// Per unit, the whole step when it consumes just that unit, capitals and the w/x/q rule
    /// applied: Slow for the units that may begin an entry of two or three characters, their low
    /// bits holding the step's result when no longer entry matches, Capital when a capital.
    const std::uint64_t* units() const { return m_units.data(); }
    const UnitTable& unitTable() const { return m_units; }

    /// The step at `pos` for a unit whose entry `e` is Slow, as a walk without report needs
    /// it: the result (always one letter or the unit) and in `advance` how far to move on.
    /// Near the end of the text `advance` may be less than the step's nominal length: it never
    /// passes the end, which a walk without report cannot tell apart.
    char16_t stepSlow(const char16_t* text, qsizetype length, qsizetype pos, std::uint64_t e,
                      qsizetype& advance) const;

    /// Resolves the steps of Odd units. A copy of the few pointers it reads, so a loop can keep
    /// them in registers.
    struct Resolver {
        const std::uint8_t* id;
        const std::uint64_t* pairSteps;
        const std::uint64_t* thirdSteps;

        /// Units past text[0] that operator() reads; the longest step it gives; whether it may
        /// leave a step to the general way (Slow).
        static constexpr int Reach = 2;
        static constexpr int MaxAdvance = 3;
        static constexpr bool MayBeSlow = false;

        /// The step at text[0] for a unit whose entry `e` is Odd, when at least two more units
        /// follow it: the letter or the one-unit step as a piece, with its advance
        /// (piece::advance). Branch-free: Latin text has a unit that may begin an entry every
        /// few units, and whether it does is what a branch predictor cannot guess.
        std::uint64_t operator()(const char16_t* text, std::uint64_t e) const {
            const size_t row = size_t(e >> paircell::UnitRowShift) & 0xFFFF;
            const std::uint64_t p = pairSteps[row + id[text[1]]];
            const std::uint64_t two = p & paircell::StepMask;
            const std::uint64_t three =
                thirdSteps[size_t(std::uint32_t(p >> paircell::StepRowShift)) + id[text[2]]];
            const std::uint64_t fallback =
                piece::withAdvance(e & (paircell::LettersMask | piece::LengthMask), 1);
            // Selected by masks: written as conditions, the compiler makes branches of them.
            const std::uint64_t r = piece::select(fallback, two, two != 0);
            return piece::select(r, three, three != 0);
        }
    };
    Resolver resolver() const { return {m_id.get(), m_pairSteps.data(), m_thirdSteps.data()}; }
    const AsciiClasses& asciiClasses() const { return m_ascii; }

    /// Resolves the units that AsciiClasses marks in a block of ASCII text, where the unit after
    /// them is ASCII too: a row of cells per unit that may be marked, by the unit after it, each
    /// the step of the pair with its advance, or the unit's own step when no entry begins with
    /// the pair, and the row of its third cells (paircell::AsciiThirdShift). A third cell, by
    /// the third unit's id, turns its pair cell into the step: the cell XOR the three-unit step,
    /// or just the cell's row bits where there is none. Row 0, of the cells without a third,
    /// is all 0.
    struct AsciiResolver {
        const std::uint16_t* row;
        const std::uint64_t* cells;
        const std::uint8_t* id;
        const std::uint64_t* thirds;

        /// As Resolver's.
        static constexpr int Reach = Resolver::Reach;
        static constexpr int MaxAdvance = Resolver::MaxAdvance;
        static constexpr bool MayBeSlow = Resolver::MayBeSlow;

        /// The step at text[0], text[0] and text[1] below 128, one more unit following.
        std::uint64_t operator()(const char16_t* text) const {
            const std::uint64_t p = cells[size_t(row[text[0]]) + text[1]];
            return p ^ thirds[size_t(p >> paircell::AsciiThirdShift & 0xFFFF) + id[text[2]]];
        }
    };
    AsciiResolver asciiResolver() const {
        return {m_asciiRow.data(), m_asciiCells.data(), m_id.get(), m_asciiThirds.data()};
    }

private:
    /// The letters (small | capital << 16) of the longest entry at text[pos..], groups shortened
    /// at the end of the text, and in `nominal` how far the step moves on; 0 when none matched.
    /// Does not apply the w/x/q rule: the caller does that first.
    std::uint32_t find(const char16_t* text, qsizetype length, qsizetype pos, qsizetype& nominal) const;

    const char16_t* m_lower = lowerTable();
    const char16_t* m_upper = upperTable();
    std::unique_ptr<std::uint8_t[]> m_id;
    size_t m_stride = 1;
    std::vector<std::uint32_t> m_singleCells;
    std::vector<std::uint64_t> m_pairCells;
    std::vector<std::uint32_t> m_thirdCells;
    // The resolver's form of the cells (paircell::StepMask), small letters' rows first, then
    // the capitals'.
    std::vector<std::uint64_t> m_pairSteps;
    std::vector<std::uint64_t> m_thirdSteps;
    UnitTable m_units;
    AsciiClasses m_ascii;
    std::vector<std::uint16_t> m_asciiRow;
    std::vector<std::uint64_t> m_asciiCells;
    std::vector<std::uint64_t> m_asciiThirds;
};

/// The compiled form of `table`, shared: a run on any thread that converts with the same table
/// as the run before it in its direction takes the same compiled table instead of building
/// one (a compiled table is never changed once built).
std::shared_ptr<const CompiledLatinTable> compiledLatin(const StandardTable& table);
class CompiledCyrillicTable;
std::shared_ptr<const CompiledCyrillicTable> compiledCyrillic(const StandardTable& table);

/// The standard table compiled for the Cyrillic-to-Latin direction: the whole step of every
/// unit, capitals applied.
class CompiledCyrillicTable {
public:
    explicit CompiledCyrillicTable(const StandardTable& table);

    /// The step at text[pos]: always one unit.
    Step step(const char16_t* text, qsizetype pos) const;

    /// Slow only for a letter whose entry is longer than three units: see step().
    const std::uint64_t* units() const { return m_units.data(); }

private:
    QStringView output(char16_t c) const;

    std::array<QString, LetterCount> m_lower;
    std::array<QString, LetterCount> m_upper;
    UnitTable m_units;
};

/// The additional table compiled into one hash set of its keys (one to five characters, each
/// key with the value of its first pair) and one pool of those values. Memory: per distinct key
/// at most 48 bytes and two bytes per unit of its value, plus a fixed 0.625 MiB; while it is
/// built, one more bit per pair.
class CompiledAdditionalTable {
public:
    explicit CompiledAdditionalTable(const AdditionalTable& table);

    /// The step at text[pos], pos < length: the longest key equal to the characters there (at
    /// most five, fewer near the end), the first pair in table order among equal keys.
    Step step(const char16_t* text, qsizetype length, qsizetype pos) const;

    /// Per unit, the step when the unit begins no key (the unit itself) or only a key of one
    /// character (that pair's value); Slow for the units that may begin a longer key.
    const std::uint64_t* units() const { return m_units.data(); }
    const UnitTable& unitTable() const { return m_units; }

    /// The keys of two to five units that begin with one unit, for the resolver: each the first
    /// four units as a word and the fifth apart. An unused candidate never matches.
    struct Candidates {
        static constexpr int Size = 4;
        std::uint64_t key[Size] = {1, 1, 1, 1};
        std::uint64_t mask[Size] = {};
        std::uint32_t fifth[Size] = {};
        std::uint32_t fifthMask[Size] = {};
        std::uint64_t step[Size] = {};
        std::uint64_t single = 0; // the step when no longer key matches
    };

    struct Resolver {
        const Candidates* candidates;

        /// Units past text[0] that operator() reads; the longest step it gives; whether it may
        /// leave a step to the general way (Slow).
        static constexpr int Reach = 4;
        static constexpr int MaxAdvance = 5;
        static constexpr bool MayBeSlow = true;

        /// The step at text[0] for a unit whose entry `e` is Odd, when at least four more units
        /// follow it: the value as a piece with its advance (piece::advance), or Slow when this
        /// step needs step() (a value longer than three units, or a unit that begins many keys).
        std::uint64_t operator()(const char16_t* text, std::uint64_t e) const {
            if (!(e & piece::Slow))
                return piece::withAdvance(e & ~piece::Odd, 1);
            const std::uint32_t g = std::uint32_t(e);
            if (g == 0)
                return piece::Slow;
            const Candidates& c = candidates[g - 1];
            std::uint64_t head;
            std::memcpy(&head, text, sizeof head);
            const std::uint32_t fifth = text[4];
            // The candidates stand longest first: the first that matches is the longest key.
            std::uint64_t r = c.single;
#pragma GCC unroll 4
            for (int k = Candidates::Size - 1; k >= 0; --k) {
                // One test of both parts: two flags made apart cost a register the loop lacks.
                const bool hit =
                    (((head & c.mask[k]) ^ c.key[k]) | ((fifth ^ c.fifth[k]) & c.fifthMask[k])) == 0;
                r = piece::select(r, c.step[k], hit);
            }
            return r;
        }
    };
    Resolver resolver() const {
        return {m_candidates.data()};
    }
    const AsciiClasses& asciiClasses() const {
        return m_ascii;
    }

    /// Resolves the units that AsciiClasses marks in a block of ASCII text, where the two units
    /// after them are ASCII too: a row of cells per unit that may be marked, by the unit after
    /// it, each the step with its advance when no key of three units begins with the pair and
    /// the unit after (the pair's key, else the unit's own step), and the row of its third
    /// cells: per third unit the key of three units, 0 for none, or Slow where a longer key may
    /// begin there or the unit's keys are too many for the cells: then Resolver decides.
    struct AsciiResolver {
        const std::uint16_t* row;
        const std::uint64_t* cells;
        const std::uint16_t* thirdRow; ///< per cell, the number of its row
        const std::uint64_t* thirds;
        Resolver resolve;
        const std::uint64_t* units;

        /// As Resolver's.
        static constexpr int Reach = Resolver::Reach;
        static constexpr int MaxAdvance = Resolver::MaxAdvance;
        static constexpr bool MayBeSlow = Resolver::MayBeSlow;

        /// The step at text[0], text[0] to text[2] below 128, four more units following.
        std::uint64_t operator()(const char16_t* text) const {
            const size_t cell = size_t(row[text[0]]) + text[1];
            const std::uint64_t three = thirds[size_t(thirdRow[cell]) * AsciiClasses::Units + text[2]];
            const std::uint64_t r = piece::select(cells[cell], three, three != 0);
            if (!(r & piece::Slow)) [[likely]]
                return r;
            return resolve(text, units[text[0]]);
        }
    };
    AsciiResolver asciiResolver() const {
        return {m_asciiRow.data(),    m_asciiCells.data(), m_asciiThirdRow.data(),
                m_asciiThirds.data(), resolver(),          m_units.data()};
    }

    /// The value of the key numbered `key` (in the order keys were first met).
    QStringView value(std::uint32_t key) const {
        return QStringView(m_values.data() + m_valueStart[key], m_valueStart[key + 1] - m_valueStart[key]);
    }

private:
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    /// A key of one to five units: the first four in `head`, the fifth and the length in `tail`.
    struct Slot {
        std::uint64_t head = 0;
        std::uint32_t tail = 0;   // 0: free (a key is never empty)
        std::uint32_t key = None; // the key's number: its value is value(key)
    };
    static_assert(sizeof(Slot) == 16);
    static Slot keyOf(const char16_t* p, qsizetype n);
    /// The number of the key that is the `n` units at `p`, or None.
    std::uint32_t lookup(const char16_t* p, qsizetype n) const;
    /// Inserts the key as number `key`; false when it was there already.
    bool insert(const char16_t* p, qsizetype n, std::uint32_t key);
    void grow();

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    std::vector<char16_t> m_values;
    std::vector<std::uint32_t> m_valueStart;
    std::vector<Candidates> m_candidates;
    UnitTable m_units;
    AsciiClasses m_ascii;
    std::vector<std::uint16_t> m_asciiRow;
    std::vector<std::uint64_t> m_asciiCells;
    std::vector<std::uint16_t> m_asciiThirdRow;
    std::vector<std::uint64_t> m_asciiThirds;
};

/// The compiled form of `table`, shared like compiledLatin() when the table is small (up to
/// KeptPairs pairs); a larger one is compiled for the run alone and freed with it.
std::shared_ptr<const CompiledAdditionalTable> compiledAdditional(const AdditionalTable& table);
inline constexpr qsizetype KeptPairs = 65536;

} // namespace engine
