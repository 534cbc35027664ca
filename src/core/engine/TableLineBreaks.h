#pragma once

#include "engine/Engine.h"
#include "engine/StandardTable.h"

#include <QStringView>

#include <algorithm>

namespace engine {

/// Whether a key or value holds a line break: a CR or an LF, alone or as a pair.
///
/// A table with such an entry converts a text only as a whole. One of its steps may match
/// across a line end or put one where the text had none, so a line converted on its own may give
/// other than the same line within the text. Conversion as you type then converts the whole text
/// rather than the lines an edit touched (the box's lines end at CR, LF or both), and the
/// streaming converts in one run rather than in runs cut at line ends (after each LF). A CR alone
/// never reaches across such a cut, but it does across the box's lines, and one rule for both is
/// the one that keeps both right: a table that holds a CR costs the streaming only its workers.
inline bool holdsLineBreak(QStringView entry) {
    return entry.contains(u'\r') || entry.contains(u'\n');
}

/// Whether a letter of the standard table, in either direction, holds a line break.
inline bool holdsLineBreak(const StandardTable& table) {
    return std::any_of(table.cbegin(), table.cend(), [](const QString& s) { return holdsLineBreak(s); });
}

/// Whether a key or a value of the additional table holds a line break.
inline bool holdsLineBreak(const AdditionalTable& table) {
    const auto breaks = [](const QString& s) { return holdsLineBreak(s); };
    return std::any_of(table.keys.cbegin(), table.keys.cend(), breaks) ||
           std::any_of(table.values.cbegin(), table.values.cend(), breaks);
}

} // namespace engine
