#pragma once

#include "engine/AsciiClasses.h"
#include "engine/Piece.h"
#include "engine/StandardTable.h"
#include "engine/Step.h"
#include "engine/UnitTable.h"

#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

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
    /// applied: ToMatch for the units that may begin an entry of two or three characters, their low
    /// bits holding the step's result when no longer entry matches, Capital when a capital.
    const std::uint64_t* units() const { return m_units.data(); }
    const UnitTable& unitTable() const { return m_units; }

    /// The step at `pos` for a unit whose entry `e` is ToMatch, as a walk without report needs
    /// it: the result (always one letter or the unit) and in `advance` how far to move on.
    /// Near the end of the text `advance` may be less than the step's nominal length: it never
    /// passes the end, which a walk without report cannot tell apart.
    char16_t matcherStep(const char16_t* text, qsizetype length, qsizetype pos, std::uint64_t e,
                         qsizetype& advance) const;

    /// Resolves the steps of ToResolve units. A copy of the few pointers it reads, so a loop can keep
    /// them in registers.
    struct Resolver {
        const std::uint8_t* id;
        const std::uint64_t* pairSteps;
        const std::uint64_t* thirdSteps;

        /// Units past text[0] that operator() reads; the longest step it gives; whether it may
        /// leave a step to the general way (ToMatch).
        static constexpr int Reach = 2;
        static constexpr int MaxAdvance = 3;
        static constexpr bool MayNeedMatcher = false;

        /// The step at text[0] for a unit whose entry `e` is ToResolve, when at least two more units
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
        static constexpr bool MayNeedMatcher = Resolver::MayNeedMatcher;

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

    // The constructor's steps, in order.
    struct Entries;
    /// Every text unit takes the id of its lower case.
    void giveIds(const Entries& entries);
    /// The cells of the entries, in index order: each keeps the lowest index's entry.
    void fillCells(const Entries& entries);
    /// The resolver's cells: per case a copy of the pair cells, each with its own third rows.
    void buildResolverSteps();
    /// The entries' first characters laid over the base units.
    void layFirstUnits(const Entries& entries);
    void buildAsciiClasses();
    /// The rows of AsciiResolver.
    void buildAsciiCells();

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

} // namespace engine
