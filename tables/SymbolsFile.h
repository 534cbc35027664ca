#pragma once

#include "engine/Engine.h"

#include <QString>

namespace tables {

/// The pairs of the table that a direction entry names, turned the way it asks; empty when
/// the file cannot be read.
engine::AdditionalTable loadAdditionalTable(const QString& FullSymbFileName, const QString& directionEntry);

} // namespace tables
