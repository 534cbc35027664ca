#pragma once

#include "kernels/WalkBounds.h"

#include <QString>

namespace run::walk {

using kernels::walk::Direction;

/// The direction a direction entry names: the two fixed entries, else an additional table.
inline Direction directionOf(const QString& entry, const QString& latinToCyrillic,
                             const QString& cyrillicToLatin) {
    return entry == latinToCyrillic   ? Direction::LatinToCyrillic
           : entry == cyrillicToLatin ? Direction::CyrillicToLatin
                                      : Direction::Additional;
}

} // namespace run::walk
