/*
 * Packs what is known of each ASCII unit into nibble masks and shuffle bytes. One pass gives units
 * a class bit, set for the unit and its possible followers; the next lays out the one-unit steps.
 * cellRows() relies on the finished masks.
 */
#include "engine/AsciiClasses.h"

namespace engine {

AsciiClasses::AsciiClasses(const std::array<Unit, Units>& units) {
    constexpr std::uint8_t Always = 0x80;
    constexpr size_t Classes = 7;
    std::array<std::uint64_t, 2> sets[Classes] = {};
    size_t used = 0;
    for (int a = 0; a < Units; ++a) {
        const Unit& u = units[size_t(a)];
        std::uint8_t bit = 0;
        if (u.always) {
            bit = Always;
        } else if (u.next[0] | u.next[1]) {
            const std::array<std::uint64_t, 2> set = {u.next[0], u.next[1]};
            size_t c = 0;
            while (c < used && sets[c] != set)
                ++c;
            // Past seven sets, a unit shares the class of an earlier one: the union of the two
            // marks more, never less.
            if (c == used && used < Classes)
                sets[used++] = set;
            // With seven sets taken, a new set on unit 100 joins class 100 % 7 = 2.
            c = c < used ? c : size_t(a) % Classes;
            bit = std::uint8_t(1u << c);
            for (int b = 0; b < Units; ++b) {
                if (set[size_t(b) >> 6] >> (b & 63) & 1) {
                    // The nibbles are marked apart, so followers 0x61 and 0x72 of one class also
                    // mark 0x62 and 0x71.
                    nextLo[b & 15] |= bit;
                    nextHi[b >> 4] |= bit;
                }
            }
        }
        firstLo[a & 15] |= bit;
        firstHi[a >> 4] |= bit;
    }
    // With this bit in every follower nibble, an `always` unit is marked whatever comes next.
    for (int n = 0; n < 16; ++n) {
        nextLo[n] |= Always;
        nextHi[n] |= Always;
    }
    for (int g = 0; g < Groups; ++g) {
        Group& group = changed[changedCount];
        bool kept = true;
        for (int n = 0; n < 16; ++n) {
            const Unit& u = units[size_t(g) * 16 + size_t(n)];
            const char16_t oneUnitStep = u.always ? char16_t(g * 16 + n) : u.oneUnitStep;
            group.key[n] = std::uint8_t(g << 4);
            group.low[n] = std::uint8_t(oneUnitStep);
            group.high[n] = std::uint8_t(oneUnitStep >> 8);
            kept = kept && oneUnitStep == g * 16 + n;
        }
        keep[g] = kept ? 0xFF : 0;
        // A kept group leaves the count alone, so the next group overwrites its slot.
        changedCount += kept ? 0 : 1;
    }
}

std::vector<std::uint16_t> AsciiClasses::cellRows() const {
    static_assert(Units * Units <= 0x10000, "a row's offset fits 16 bits");
    std::vector<std::uint16_t> rows(Units, 0);
    size_t at = 0;
    for (size_t a = 0; a < Units; ++a) {
        if (!mayMark(a))
            continue;
        // Must match the order in which buildAsciiCells() appends rows: the second marked unit
        // starts at 128.
        rows[a] = std::uint16_t(at);
        at += Units;
    }
    return rows;
}

} // namespace engine
