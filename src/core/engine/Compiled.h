#pragma once

#include "engine/Engine.h"
#include "engine/StandardTable.h"

#include <QStringList>
#include <QStringView>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace engine {

/// What one step gives for a text unit in the common case, packed into 64 bits so that a loop
/// can store it with one 8-byte write: up to three output units (the first in the low bits),
/// their number in bits 48..55, and the Slow bit when the unit needs the full matcher (it
/// begins a longer entry, or its output does not fit). The fourth unit of the write is spare:
/// the next step overwrites it.
namespace piece {
inline constexpr std::uint64_t Slow = std::uint64_t(1) << 63;
inline constexpr int LengthShift = 48;
inline constexpr qsizetype MaxInline = 3;
static_assert(std::endian::native == std::endian::little, "pieces are stored as little-endian words");

inline std::uint64_t pack(const char16_t* p, qsizetype n) {
    std::uint64_t e = std::uint64_t(n) << LengthShift;
    for (qsizetype i = 0; i < n; ++i)
        e |= std::uint64_t(p[i]) << (16 * i);
    return e;
}
inline std::uint64_t pack(QStringView s) {
    return s.size() <= MaxInline ? pack(s.utf16(), s.size()) : Slow;
}
inline qsizetype length(std::uint64_t e) {
    return qsizetype(e >> LengthShift) & 0xFF;
}
inline constexpr std::uint64_t LengthMask = std::uint64_t(0xFF) << LengthShift;
/// In the Latin-to-Cyrillic and additional-table unit tables: the unit's step may be other
/// than one unit of output (a Slow unit, or a piece of another length), so a walk in blocks
/// resolves it on its own.
inline constexpr int OddShift = 60;
inline constexpr std::uint64_t Odd = std::uint64_t(1) << OddShift;
inline std::uint64_t markOdd(std::uint64_t e) {
    return (e & Slow) || length(e) != 1 ? e | Odd : e;
}

/// A resolved step (what the resolvers below return): a piece with the number of source units
/// the step consumes in bits 56..58.
inline constexpr int AdvanceShift = 56;
inline std::uint64_t withAdvance(std::uint64_t e, int advance) {
    return e | std::uint64_t(advance) << AdvanceShift;
}
inline int advance(std::uint64_t e) {
    return int(e >> AdvanceShift) & 7;
}
/// `b` when `take`, else `a`, without a branch.
inline std::uint64_t select(std::uint64_t a, std::uint64_t b, bool take) {
    return a ^ ((a ^ b) & (std::uint64_t(0) - std::uint64_t(take)));
}
} // namespace piece

/// A table of 65,536 pieces for one run: a fixed base with the entries of the run's table laid
/// over it. The storage is kept per thread and only the laid-over entries are put back after a
/// run, so a run pays for its own entries, not for the whole table.
class UnitTable {
public:
    explicit UnitTable(const std::uint64_t* base);
    ~UnitTable();
    UnitTable(const UnitTable&) = delete;
    UnitTable& operator=(const UnitTable&) = delete;

    void set(char16_t c, std::uint64_t e);
    std::uint64_t operator[](char16_t c) const { return m_data[c]; }
    const std::uint64_t* data() const { return m_data; }

    struct Storage; // a thread's kept table

private:
    Storage* m_storage = nullptr;
    std::unique_ptr<std::uint64_t[]> m_own; // when this thread's storage is taken by another run
    const std::uint64_t* m_base;
    std::uint64_t* m_data;
    std::vector<char16_t> m_changed;
};

/// Every unit whose simple lower case is `lower`, `lower` itself included when it maps to
/// itself ("k" gives k, K and the Kelvin sign).
std::span<const char16_t> unitsLoweringTo(char16_t lower);

// Compiled forms of the tables, built once per run. They answer exactly what the steps of
// engine/Engine.h answer (same letter, same number of characters consumed, same ties), but
// find the answer in a few array lookups instead of scanning the table three times per step.

/// One answer of a compiled matcher for the text at some position.
struct Match {
    /// Index of the matching entry or pair, -1 when nothing matched.
    int index = -1;
    /// The number of characters the step consumes, as its nominal group length: the position
    /// moves on by `nominal` (so past the end of the text near its end). 1 when nothing matched.
    int nominal = 1;
};

/// The standard table compiled for the Latin-to-Cyrillic direction.
class CompiledLatinTable {
public:
    explicit CompiledLatinTable(const StandardTable& table);

    /// The longest table entry equal to the lower-cased characters at text[pos..], with the
    /// groups shortened at the end of the text exactly as TransLR reads them. Does not apply the
    /// w/x/q rule: the caller tests that first.
    Match find(const char16_t* text, qsizetype length, qsizetype pos) const;

    /// Per unit, the whole step when it consumes just that unit, capitals and the w/x/q rule
    /// applied: Slow for the units that may begin an entry of two or three characters.
    const std::uint64_t* units() const { return m_units.data(); }
    /// The letter of an entry as the step gives it for a capital or a small first character.
    char16_t letter(int index, bool capital) const {
        return capital ? m_upperLetters[size_t(index)] : Letters[size_t(index)];
    }

    /// Marks a Slow unit that counts as a capital. The low bits of a Slow unit's entry hold the
    /// step's result when no longer entry matches.
    static constexpr std::uint64_t CapitalBit = std::uint64_t(1) << 62;

    /// The step at `pos` for a unit whose entry `e` is Slow, as a walk without report needs
    /// it: the result (always one letter or the unit) and in `advance` how far to move on.
    /// Near the end of the text `advance` may be less than the step's nominal length: it never
    /// passes the end, which a walk without report cannot tell apart.
    char16_t stepSlow(const char16_t* text, qsizetype length, qsizetype pos, std::uint64_t e,
                      qsizetype& advance) const {
        advance = 1;
        if (pos + 1 < length) {
            const char16_t a = m_lower[text[pos]];
            const char16_t b = m_lower[text[pos + 1]];
            if (const Pair* p = pair(a, b)) {
                const bool capital = e & CapitalBit;
                if (p->thirdCount && pos + 2 < length) {
                    const char16_t c = m_lower[text[pos + 2]];
                    for (int k = 0; k < p->thirdCount; ++k) {
                        const Third& t = m_thirds[size_t(p->thirdBegin + k)];
                        if (t.unit == c) {
                            advance = 3;
                            return letter(t.index, capital);
                        }
                    }
                }
                if (p->two >= 0) {
                    advance = 2;
                    return letter(p->two, capital);
                }
            }
        }
        return char16_t(e);
    }

    /// Resolves the steps of Odd units: see resolve(). A copy of the few pointers it reads, so a
    /// loop can keep them in registers.
    struct Resolver {
        const std::uint8_t* id;
        const std::uint64_t* pairCells;
        const std::uint32_t* thirdCells;
        size_t stride;

        /// The step at text[0] for a unit whose entry `e` is Odd, when at least two more units
        /// follow it: the letter or the one-unit step as a piece, with its advance
        /// (piece::advance). Branch-free: Latin text has a unit that may begin an entry every
        /// few units, and whether it does is what a branch predictor cannot guess.
        std::uint64_t operator()(const char16_t* text, std::uint64_t e) const {
            const size_t a = id[text[0]];
            const size_t b = id[text[1]];
            const size_t c = id[text[2]];
            const std::uint64_t p = pairCells[a * stride + b];
            const std::uint32_t t = thirdCells[size_t(p >> PairRowShift) * stride + c];
            const int shift = (e & CapitalBit) ? 16 : 0;
            const std::uint64_t one = std::uint64_t(1) << piece::LengthShift;
            const std::uint64_t fallback =
                piece::withAdvance((e & ~(piece::Slow | piece::Odd | CapitalBit)), 1);
            const std::uint64_t two = piece::withAdvance(((p >> shift) & 0xFFFF) | one, 2);
            const std::uint64_t three = piece::withAdvance(((t >> shift) & 0xFFFF) | one, 3);
            // Selected by masks: written as conditions, the compiler makes branches of them.
            const std::uint64_t r = piece::select(fallback, two, (p & PairHasTwo) != 0);
            return piece::select(r, three, t != 0);
        }
    };
    Resolver resolver() const { return {m_id.get(), m_pairCells.data(), m_thirdCells.data(), m_stride}; }

private:
    // Dense forms of the entries of two and three characters for resolve(): every unit that
    // stands in such an entry gets a small id (by its lower case; 0: in none), a cell per pair of
    // ids holds the two-character entry's letters (small and capital) and the row of the
    // three-character entries beginning with that pair.
    static constexpr std::uint64_t PairHasTwo = std::uint64_t(1) << 32;
    static constexpr int PairRowShift = 40;
    std::unique_ptr<std::uint8_t[]> m_id;
    size_t m_stride = 1;
    std::vector<std::uint64_t> m_pairCells;
    std::vector<std::uint32_t> m_thirdCells;

    // The entries of two and three characters by their first two characters: the lowest
    // index of the two-character entry, and per third character the lowest index.
    struct Pair {
        std::uint64_t key = 0; // 0: free slot
        std::int8_t two = -1;
        std::uint8_t thirdCount = 0;
        std::uint16_t thirdBegin = 0;
    };
    struct Third {
        char16_t unit;
        std::int8_t index;
    };
    static std::uint64_t pairKey(char16_t a, char16_t b) {
        return (std::uint64_t(1) << 32) | (std::uint32_t(a) << 16) | b;
    }
    static size_t pairSlot(std::uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ULL) >> 58); }
    const Pair* pair(char16_t a, char16_t b) const {
        const std::uint64_t k = pairKey(a, b);
        for (size_t s = pairSlot(k);; s = (s + 1) % PairSlots) {
            if (m_pairs[s].key == k)
                return &m_pairs[s];
            if (m_pairs[s].key == 0)
                return nullptr;
        }
    }
    static constexpr size_t PairSlots = 64;
    std::array<Pair, PairSlots> m_pairs{};
    std::vector<Third> m_thirds;

    void buildDense(const StandardTable& table);
    int lookupMulti(std::uint64_t key) const;
    static std::uint64_t key(int len, char16_t a, char16_t b, char16_t c) {
        return (std::uint64_t(len) << 48) | (std::uint64_t(a) << 32) | (std::uint64_t(b) << 16) | c;
    }

    const char16_t* m_lower = lowerTable();
    // Lowest index of each one-character entry; -1 where none.
    std::unique_ptr<std::int8_t[]> m_single;
    // Which characters begin an entry of two or three characters.
    std::unique_ptr<std::uint64_t[]> m_multiStart;
    // Open-addressing set of two- and three-character entries: key -> lowest index.
    static constexpr size_t Slots = 128;
    std::array<std::uint64_t, Slots> m_keys{};
    std::array<std::int8_t, Slots> m_index{};
    std::array<char16_t, LetterCount> m_upperLetters{};
    UnitTable m_units;
};

/// The standard table compiled for the Cyrillic-to-Latin direction: the whole step of every
/// unit, capitals applied.
class CompiledCyrillicTable {
public:
    explicit CompiledCyrillicTable(const StandardTable& table);

    /// Slow only for a letter whose entry is longer than three units: see output().
    const std::uint64_t* units() const { return m_units.data(); }
    /// The step's result for any unit.
    QStringView output(char16_t c) const;

private:
    std::array<QString, LetterCount> m_lower;
    std::array<QString, LetterCount> m_upper;
    UnitTable m_units;
};

/// The additional table compiled into a trie of keys of one to five characters.
class CompiledAdditionalTable {
public:
    explicit CompiledAdditionalTable(const AdditionalTable& table);

    /// The longest key equal to the characters at text[pos..] (at most five, fewer near the end),
    /// the first pair in table order among equal keys; `nominal` as TransAdd moves the position.
    Match find(const char16_t* text, qsizetype length, qsizetype pos) const;

    bool empty() const { return m_nodes.size() <= 1; }

    /// Per unit, the step when the unit begins no key (the unit itself) or only a key of one
    /// character (that pair's value); Slow for the units that may begin a longer key.
    const std::uint64_t* units() const { return m_units.data(); }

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

        /// The step at text[0] for a unit whose entry `e` is Odd, when at least four more units
        /// follow it: the value as a piece with its advance (piece::advance), or Slow when this
        /// step needs find() (a value longer than three units, or a unit that begins many keys).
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
            for (int k = Candidates::Size - 1; k >= 0; --k) {
                const bool hit =
                    ((head & c.mask[k]) == c.key[k]) & (((fifth ^ c.fifth[k]) & c.fifthMask[k]) == 0);
                r = piece::select(r, c.step[k], hit);
            }
            return r;
        }
    };
    Resolver resolver() const { return {m_candidates.data()}; }

private:
    std::vector<Candidates> m_candidates;

    struct Node {
        std::int32_t value = -1; // pair index whose key ends here
    };
    std::int32_t child(std::int32_t node, char16_t c) const;
    std::int32_t addChild(std::int32_t node, char16_t c);
    void grow();

    std::vector<Node> m_nodes;
    // Children of the root, by character: most characters of a text start no key at all.
    std::unique_ptr<std::int32_t[]> m_root;
    // Children of other nodes: open addressing on (node, character).
    std::vector<std::uint64_t> m_edgeKeys;
    std::vector<std::int32_t> m_edgeChild;
    size_t m_edgeCount = 0;
    UnitTable m_units;
};

} // namespace engine
