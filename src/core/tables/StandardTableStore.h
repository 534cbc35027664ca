#pragma once

#include "engine/StandardTable.h"

namespace tables {

/// Fills the working table from section "Symbols" of the settings store, letter by letter in
/// LetterIndex order: the stored text with spaces trimmed, "No" when it is missing, empty or
/// spaces only, cut to its first three characters.
void LoadStandartSymbols(engine::StandardTable& StandardTable);

/// Writes all 33 entries of a table to section "Symbols", in alphabetical order of the letters,
/// each exactly as it stands (no trimming, no default). The editor's closing and the first run's
/// defaults go through here.
void SaveStandardTable(const engine::StandardTable& StandardTable);

/// Writes the default table (what a first run does).
inline void SaveDefaultStandardTable() {
    SaveStandardTable(engine::defaultStandardTable());
}

} // namespace tables
