#pragma once

#include <QtGlobal>

#include <algorithm>

/// How big the random and large cases are. TAVROLIN_TEST_SCALE=N (the sanitizer suite sets it)
/// divides them by N, so that a build that runs ten times slower still fits the machine; every
/// test keeps its inputs past the limits it tests, through `least`.
namespace testscale {

/// The divisor: TAVROLIN_TEST_SCALE when it is a whole number above 1, else 1.
inline qint64 divisor() {
    static const qint64 d = std::max(1, qEnvironmentVariableIntValue("TAVROLIN_TEST_SCALE"));
    return d;
}

/// `usual` divided by the scale, but never below `least` (nor above `usual`).
inline qint64 scaled(qint64 usual, qint64 least = 1) {
    return std::min(usual, std::max(least, usual / divisor()));
}

} // namespace testscale
