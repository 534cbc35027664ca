#pragma once

#include <QtGlobal>

#include <bit>
#include <cstdint>

namespace engine {

// Words for pieces of text, one meaning each, across the tree:
//   piece  a step packed into one 64-bit word, as below (engine::piece); nothing else;
//   span   units of text given as a pointer and a count (run::walk::Span: a report line's group
//          and result);
//   part   the text one worker of the streaming converts (stream::StreamWorkers); nothing else;
//   slice  a stretch of a longer text taken one after the other: what the decoders give ICU at
//          once, what a streaming run is fed at once, what the window reads from or writes into
//          a text box at once, the bytes the streaming reads at once;
//   block  the 64 units a walk's block kernel takes at once (kernels/WalkBounds.h), and the
//          ASCII text such kernels walk; in the window, Qt's block of a text box's document
//          (QTextBlock). The bytes the streaming reads at once are a slice (SliceReader,
//          ReadSliceBytes).
// And for the flags below: a unit is ToResolve when its step may be other than one unit of
// output (a block kernel resolves it), ToMatch when only the full matcher knows its step (the
// general way), and ConsumedBefore when the step before it took it in; a table's
// oneUnitSteps() give per unit its step where that consumes just the unit.

/// A step packed into 64 bits, so that a loop stores its output with one 8-byte write. Every
/// field of the word is here; the static_asserts below keep them apart.
///
///   bits  0..47  up to three output units, the first in the low bits
///   bits 48..55  their number
///   bits 56..58  the source units the step consumes (resolved steps only)
///   bit  60      ToResolve: the unit's step may be other than one unit of output
///   bit  61      ConsumedBefore: consumed by the step before it (the run's blocks)
///   bit  62      Capital: a ToMatch Latin unit that counts as a capital
///   bit  63      ToMatch: the unit needs the full matcher
///
/// The fourth unit of the 8-byte write is spare: the next step overwrites it.
namespace piece {

inline constexpr qsizetype MaxInline = 3;
inline constexpr std::uint64_t UnitsMask = (std::uint64_t(1) << (16 * MaxInline)) - 1;
inline constexpr int LengthShift = 48;
inline constexpr std::uint64_t LengthMask = std::uint64_t(0xFF) << LengthShift;
inline constexpr int AdvanceShift = 56;
inline constexpr std::uint64_t AdvanceMask = std::uint64_t(7) << AdvanceShift;
inline constexpr qsizetype MaxAdvance = 5;
/// The advance bits of a step that consumes more than one unit (advance 2..7).
inline constexpr std::uint64_t LongAdvance = std::uint64_t(6) << AdvanceShift;
inline constexpr int ToResolveShift = 60;
inline constexpr std::uint64_t ToResolve = std::uint64_t(1) << ToResolveShift;
inline constexpr std::uint64_t ConsumedBefore = std::uint64_t(1) << 61;
inline constexpr std::uint64_t Capital = std::uint64_t(1) << 62;
inline constexpr std::uint64_t ToMatch = std::uint64_t(1) << 63;
/// Units written per store: a piece is stored as one 8-byte word.
inline constexpr qsizetype StoreUnits = 4;

namespace detail {
constexpr bool apart(std::uint64_t a, std::uint64_t b) {
    return (a & b) == 0;
}
} // namespace detail
static_assert(detail::apart(UnitsMask, LengthMask) && detail::apart(LengthMask, AdvanceMask));
static_assert(detail::apart(UnitsMask | LengthMask | AdvanceMask,
                            ToResolve | ConsumedBefore | Capital | ToMatch));
static_assert(std::popcount(ToResolve | ConsumedBefore | Capital | ToMatch) == 4,
              "the flags are four distinct bits");
static_assert((LongAdvance & AdvanceMask) == LongAdvance && MaxAdvance <= 7);
static_assert(std::endian::native == std::endian::little, "pieces are stored as little-endian words");

inline std::uint64_t pack(const char16_t* p, qsizetype n) {
    std::uint64_t e = std::uint64_t(n) << LengthShift;
    for (qsizetype i = 0; i < n; ++i)
        e |= std::uint64_t(p[i]) << (16 * i);
    return e;
}
/// A piece of one unit.
inline std::uint64_t unit(char16_t c) {
    return pack(&c, 1);
}
inline qsizetype length(std::uint64_t e) {
    return qsizetype(e >> LengthShift) & 0xFF;
}
inline std::uint64_t markToResolve(std::uint64_t e) {
    return (e & ToMatch) || length(e) != 1 ? e | ToResolve : e;
}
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

/// A cell of the compiled Latin table's pair index (CompiledLatinTable): the two-character
/// entry's letters, small in bits 0..15 and capital in 16..31, whether there is one, and the
/// offset of the row of the three-character entries that begin with the pair. A cell of that
/// row (32 bits) holds such an entry's letters the same way, 0 when there is none.
/// The resolver keeps a second form of both: a pair cell holds the two-character entry's step
/// as a piece with its advance (StepMask; 0 when there is none) and in bits 16..47 the offset
/// of its row of third cells, each such a piece or 0; small and capital letters have rows of
/// their own. A ToMatch unit of the Latin table holds the offset of its row of pair cells in bits
/// 32..47 (its piece is one unit, so they are free); every other unit holds 0 there.
namespace paircell {
inline constexpr std::uint64_t LettersMask = 0xFFFFFFFFu;
inline constexpr std::uint64_t HasTwo = std::uint64_t(1) << 32;
inline constexpr int RowShift = 40;
static_assert(piece::detail::apart(LettersMask, HasTwo) && (HasTwo >> RowShift) == 0);
inline constexpr std::uint64_t StepMask = 0xFFFF | piece::LengthMask | piece::AdvanceMask;
inline constexpr int StepRowShift = 16;
static_assert(piece::detail::apart(StepMask, std::uint64_t(0xFFFFFFFF) << StepRowShift));
inline constexpr int UnitRowShift = 32;
static_assert(UnitRowShift >= 16 * 2 && UnitRowShift + 16 <= piece::LengthShift,
              "the row bits lie past the two units of a Latin piece");
/// A cell of the resolver for ASCII text holds a whole Latin step (two units at most, its
/// length and advance) and the offset of its row of third cells in these bits.
inline constexpr int AsciiThirdShift = 32;
inline constexpr std::uint64_t AsciiThirdMask = std::uint64_t(0xFFFF) << AsciiThirdShift;
static_assert(AsciiThirdShift >= 16 * 2 && AsciiThirdShift + 16 <= piece::LengthShift,
              "the row bits lie past the two units of a Latin piece");
} // namespace paircell

} // namespace engine
