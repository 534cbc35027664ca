/*
 * Copies the stretches between line ends whole and writes CR LF in place of each line end.
 */
#include "text/LineEnds.h"

namespace text {

void appendWithCrLfLineBreaks(QString& out, QStringView text) {
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        out += text.sliced(runStart, i - runStart);
        out += u"\r\n";
        // Steps over the LF of a pair, or "a\r\nb" would get two breaks.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        runStart = i + 1;
    }
    out += text.sliced(runStart);
}

QString withCrLfLineBreaks(QStringView text) {
    QString out;
    // Spare room for one added character in 16; denser breaks only reallocate.
    out.reserve(text.size() + text.size() / 16);
    appendWithCrLfLineBreaks(out, text);
    return out;
}

} // namespace text
