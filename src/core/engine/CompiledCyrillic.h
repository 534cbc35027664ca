#pragma once

#include "engine/StandardTable.h"
#include "engine/Step.h"
#include "engine/UnitTable.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

namespace engine {

/// The standard table compiled for the Cyrillic-to-Latin direction: the whole step of every
/// unit, capitals applied.
class CompiledCyrillicTable {
public:
    explicit CompiledCyrillicTable(const StandardTable& table);

    /// The step at text[pos]: always one unit.
    Step step(const char16_t* text, qsizetype pos) const;

    /// ToMatch only for a letter whose entry is longer than three units: see step().
    const std::uint64_t* units() const { return m_units.data(); }

private:
    QStringView output(char16_t c) const;

    std::array<QString, LetterCount> m_lower;
    std::array<QString, LetterCount> m_upper;
    UnitTable m_units;
};

} // namespace engine
