#pragma once

#include "engine/Piece.h"
#include "engine/UnitTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// What a block kernel needs to walk text of ASCII units (below 128) without resolving every
/// ToResolve unit: per unit its step when it consumes just itself (its one-unit step), and four tables by
/// nibble that mark the units `a` followed by `b` where a step may be more than that:
/// firstLo[a & 15] & firstHi[a >> 4] & nextLo[b & 15] & nextHi[b >> 4] is not 0. The mark may
/// stand where the resolver gives the oneUnitStep of `a` with advance 1; it never lacks where it
/// does not.
struct AsciiClasses {
    static constexpr int Units = 128;
    static constexpr int Groups = Units / 16;
    alignas(16) std::uint8_t firstLo[16] = {};
    alignas(16) std::uint8_t firstHi[16] = {};
    alignas(16) std::uint8_t nextLo[16] = {};
    alignas(16) std::uint8_t nextHi[16] = {};
    // The oneUnitSteps, by the units' groups of 16 (their high nibble), as a shuffle looks them up:
    // keep[g] is 0xFF when every unit of group g is its own oneUnitStep; the other groups are listed
    // in `changed`. A unit whose step is always resolved counts as its own oneUnitStep.
    alignas(16) std::uint8_t keep[16] = {};
    struct Group {
        alignas(16) std::uint8_t key[16];  ///< g << 4 in each byte, g the group's high nibble
        alignas(16) std::uint8_t low[16];  ///< the low bytes of its oneUnitSteps, by low nibble
        alignas(16) std::uint8_t high[16]; ///< their high bytes
    };
    Group changed[Groups] = {};
    int changedCount = 0;

    /// What a compiled table tells per unit below 128.
    struct Unit {
        char16_t oneUnitStep = 0;   ///< the one unit a step of the unit alone writes, when it is one
        bool always = false;        ///< its step is to be resolved whatever follows
        std::uint64_t next[2] = {}; ///< the units after it that may continue a longer step, as bits

        /// Counts `b` (below 128) among the units after it that may continue a longer step.
        void mayContinueWith(size_t b) { next[b >> 6] |= std::uint64_t(1) << (b & 63); }
    };

    /// The classes of a compiled table's units below 128, the one way both tables that walk
    /// ASCII blocks build them. A unit's oneUnitStep is the unit its entry holds; for a unit whose
    /// entry `e` is ToResolve, `describe(e, unit)` sets whether its step is always resolved, or which
    /// units after it may continue a longer step and, where the entry does not hold it, its
    /// oneUnitStep.
    template <class Describe> static AsciiClasses of(const UnitTable& table, Describe describe) {
        std::array<Unit, Units> units;
        for (size_t a = 0; a < units.size(); ++a) {
            const std::uint64_t e = table[char16_t(a)];
            units[a].oneUnitStep = char16_t(e);
            if (e & piece::ToResolve)
                describe(e, units[a]);
        }
        return AsciiClasses(units);
    }
    AsciiClasses() = default;

    /// Whether the unit `a` (below 128) may be marked as the first of a longer step.
    bool mayMark(size_t a) const { return (firstLo[a & 15] & firstHi[a >> 4]) != 0; }

    /// Per unit below 128, where its row of `Units` cells begins in a table of such rows: one
    /// row per unit that may be marked, in unit order. 0 for the others: their row is never read.
    std::vector<std::uint16_t> cellRows() const;

private:
    /// Gathers units of equal `next` into classes of their own, up to seven; the eighth bit
    /// marks the `always` units.
    explicit AsciiClasses(const std::array<Unit, Units>& units);
};

} // namespace engine
