#pragma once

#include <QtGlobal>

namespace text {

/// The length of the well-formed UTF-8 sequence at p (the Unicode standard's table 3-7), 0 when
/// none starts there, -1 when the bytes end inside one that may still be well-formed.
inline int wellFormedLength(const uchar* p, qsizetype available) {
    const uchar c = p[0];
    if (c < 0x80)
        return 1;
    int need = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int k = 1; k < need; ++k) {
        if (k >= available)
            return -1;
        const uchar b = p[k];
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return 0;
    }
    return need;
}

} // namespace text
