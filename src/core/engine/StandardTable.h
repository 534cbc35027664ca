#pragma once

#include "engine/Alphabet.h"

#include <QString>

#include <array>

namespace engine {

/// The standard table: for each LetterIndex, the Latin string that stands for the letter.
/// The program keeps one working copy, which the run reloads from the settings store and the
/// editor window shows and edits.
using StandardTable = std::array<QString, LetterCount>;

/// The table a first run writes: "a", "b", "v", ... "sch", "`", "y", "'", "e", "ju", "ja", "j", "jo".
StandardTable defaultStandardTable();

} // namespace engine
