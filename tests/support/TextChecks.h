#pragma once

#include <QStringView>

/// Whether every line end in the text is CR LF (no lone CR, no lone LF).
inline bool onlyCrLfLineEnds(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        else if (text[i] == u'\r' || text[i] == u'\n')
            return false;
    }
    return true;
}
