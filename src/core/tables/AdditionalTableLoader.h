#pragma once

#include "engine/Engine.h"

#include <QString>

namespace tables {

/// The additional table a run converts with, for a direction entry of the main window's list:
/// the pairs of every section whose header name equals the entry (AddDirection 1: key =
/// source, value = target) or whose name followed by " <-" equals it (AddDirection 2: key =
/// target, value = source), in file order. Sections of other tables never contribute, nor do
/// pairs in front of the first header. Holds as many pairs as the file has.
/// When the file cannot be read the table is empty, so every character passes unchanged; a
/// read that fails part-way keeps the pairs read before it. AddDirection ends as the last
/// header item of the file left it (0 when that section was not selected).
engine::AdditionalTable loadAdditionalTable(const QString& FullSymbFileName, const QString& directionEntry);

} // namespace tables
