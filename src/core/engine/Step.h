#pragma once

#include "engine/Piece.h"

#include <QStringView>

#include <cstdint>
#include <cstring>

namespace engine {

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

} // namespace engine
