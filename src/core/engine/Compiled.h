#pragma once

// The compiled forms of the tables, built once per run: one per direction, each in its own
// file. They answer exactly what the plain step algorithms answer (same letter, same number of
// characters consumed, same ties), but find the answer in a few array lookups instead of
// scanning the table three times per step. The run walks the text with their per-unit tables
// (engine/UnitTable.h) and resolvers, the ASCII blocks with their AsciiClasses
// (engine/AsciiClasses.h), and calls step() (engine/Step.h) where they leave a unit to it.

#include "engine/CompiledAdditional.h"
#include "engine/CompiledCyrillic.h"
#include "engine/CompiledLatin.h"

#include <QtGlobal>

#include <memory>

namespace engine {

/// The compiled form of `table`, shared: a run on any thread that converts with the same table
/// as the run before it in its direction takes the same compiled table instead of building
/// one (a compiled table is never changed once built).
std::shared_ptr<const CompiledLatinTable> compiledLatin(const StandardTable& table);
std::shared_ptr<const CompiledCyrillicTable> compiledCyrillic(const StandardTable& table);

/// The compiled form of `table`, shared like compiledLatin() when the table is small (up to
/// KeptPairs pairs); a larger one is compiled for the run alone and freed with it.
std::shared_ptr<const CompiledAdditionalTable> compiledAdditional(const AdditionalTable& table);
inline constexpr qsizetype KeptPairs = 65536;

} // namespace engine
