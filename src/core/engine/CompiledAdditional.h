#pragma once

#include "engine/AsciiClasses.h"
#include "engine/Engine.h"
#include "engine/Piece.h"
#include "engine/Step.h"
#include "engine/UnitTable.h"

#include <QStringView>

#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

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
    /// character (that pair's value); ToMatch for the units that may begin a longer key.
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
        /// leave a step to the general way (ToMatch).
        static constexpr int Reach = 4;
        static constexpr int MaxAdvance = 5;
        static constexpr bool MayNeedMatcher = true;

        /// The step at text[0] for a unit whose entry `e` is ToResolve, when at least four more units
        /// follow it: the value as a piece with its advance (piece::advance), or ToMatch when this
        /// step needs step() (a value longer than three units, or a unit that begins many keys).
        std::uint64_t operator()(const char16_t* text, std::uint64_t e) const {
            if (!(e & piece::ToMatch))
                return piece::withAdvance(e & ~piece::ToResolve, 1);
            const std::uint32_t g = std::uint32_t(e);
            if (g == 0)
                return piece::ToMatch;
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
    /// cells: per third unit the key of three units, 0 for none, or ToMatch where a longer key may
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
        static constexpr bool MayNeedMatcher = Resolver::MayNeedMatcher;

        /// The step at text[0], text[0] to text[2] below 128, four more units following.
        std::uint64_t operator()(const char16_t* text) const {
            const size_t cell = size_t(row[text[0]]) + text[1];
            const std::uint64_t three = thirds[size_t(thirdRow[cell]) * AsciiClasses::Units + text[2]];
            const std::uint64_t r = piece::select(cells[cell], three, three != 0);
            if (!(r & piece::ToMatch)) [[likely]]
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

    // The constructor's steps, in order.
    struct FoundKeys;
    /// The hash set of the keys and the pool of their values. Only a key's first pair is ever
    /// found: only its value is kept.
    void storeKeys(FoundKeys& keys);
    /// The units that begin only a key of one character take its value.
    void laySingleKeys(const FoundKeys& keys);
    /// The candidates of the units that begin longer keys, up to Candidates::Size of them; the
    /// units that begin more are left to step().
    void buildCandidates(const FoundKeys& keys);
    /// The candidates of the unit `first` from the `count` pairs of its longer keys, which it
    /// sorts longest first (table order among keys of one length).
    Candidates candidatesOf(const AdditionalTable& table, char16_t first, std::uint32_t* pairs,
                            int count) const;
    void buildAsciiClasses();
    /// The rows of AsciiResolver.
    void buildAsciiCells();
    /// The candidates that resolve the ASCII steps of a unit whose entry is `e`; none for a unit
    /// that is not ToResolve and for one whose steps are always resolved (a value of other than one
    /// unit, too many keys).
    const Candidates* asciiCandidates(std::uint64_t e) const;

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

} // namespace engine
