/*
 * Converts and measures text in the form a TextBox's document keeps it, by plain scans that keep
 * no state between calls.
 */
#include "widgets/DocumentText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace widgets::documenttext {

QString withCrLf(const QString& raw) {
    const char16_t* in = reinterpret_cast<const char16_t*>(raw.utf16());
    const qsizetype n = raw.size();
    // Counting first gives the exact length, so the second pass fills the uninitialized buffer
    // completely: three characters, one of them a break, become four.
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < n; ++i)
        breaks += in[i] == BlockBreak || in[i] == LineBreak;
    if (breaks == 0)
        return raw;
    QString out(n + breaks, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c == BlockBreak || c == LineBreak) {
            *o++ = u'\r';
            *o++ = u'\n';
        } else {
            *o++ = c;
        }
    }
    return out;
}

qsizetype countLineSeparators(QStringView s) {
    return std::count(s.cbegin(), s.cend(), QChar(LineBreak));
}

// Word wrapping lays such a stretch out again for each of its lines.
qsizetype longestUnbreakable(QStringView text, qsizetype limit) {
    if (text.size() <= limit)
        return 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.data(), text.size());
    qsizetype longest = 0;
    qsizetype last = 0;
    // The end of the text is a boundary too, so the last stretch counts. With limit 4, "aaa bbbbb"
    // has boundaries at 4 and 9: the stretches are 4 and 5 long, and 5 is returned.
    for (qsizetype next = breaks.toNextBoundary(); next >= 0 && longest <= limit;
         next = breaks.toNextBoundary()) {
        longest = std::max(longest, next - last);
        last = next;
    }
    return longest;
}

} // namespace widgets::documenttext
