#pragma once

#include "engine/Piece.h"

#include <QStringView>

#include <cstdint>
#include <memory>

namespace engine {

/// A table of 65,536 pieces for one run: a fixed base with the entries of the run's table laid
/// over it. Owned by its compiled table: a run builds its own.
class UnitTable {
public:
    /// Every unit's entry as `base` writes them (all 65,536), to be overlaid by set().
    explicit UnitTable(void (*base)(std::uint64_t* entries));
    void set(char16_t c, std::uint64_t e) { m_data[c] = e; }
    std::uint64_t operator[](char16_t c) const { return m_data[c]; }
    const std::uint64_t* data() const { return m_data.get(); }

    /// Builds oneUnitSteps(): call once, after the last set().
    void seal();
    /// Per unit, the one unit a step of that unit alone writes, for the units that are not
    /// ToResolve; resolveMark() for the ToResolve units. No unit that is not ToResolve gives resolveMark(),
    /// so a loop finds the ToResolve units of a piece of text by comparing, several at once.
    const char16_t* oneUnitSteps() const { return m_oneUnitSteps.get(); }
    char16_t resolveMark() const { return m_resolveMark; }

private:
    std::unique_ptr<std::uint64_t[]> m_data;
    std::unique_ptr<char16_t[]> m_oneUnitSteps;
    char16_t m_resolveMark = 0;
};

/// A step's result as a piece, or ToMatch when it is longer than a piece holds.
inline std::uint64_t pieceOrToMatch(QStringView s) {
    return s.size() <= piece::MaxInline ? piece::pack(s.utf16(), s.size()) : piece::ToMatch;
}

} // namespace engine
