#include "run/WordCapitals.h"

#include <QChar>

#include <algorithm>

namespace run::walk {

namespace {

bool isLetter(char16_t c) {
    return QChar(c).isLetter();
}

bool isSmall(char16_t c) {
    return QChar(c).isLower();
}

bool isLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

/// The end of the run of letters from `from`; `small` tells whether one of them is small.
qsizetype lettersEnd(const char16_t* s, qsizetype length, qsizetype from, bool& small) {
    qsizetype end = from;
    for (; end < length && isLetter(s[end]); ++end)
        small = small || isSmall(s[end]);
    return end;
}

} // namespace

bool takesWordCapitals(char16_t source, QStringView result) {
    const QChar c(source);
    if (!c.isUpper() || c.script() != QChar::Script_Cyrillic)
        return false;
    int letters = 0;
    for (const QChar r : result) {
        if (!r.isLetter())
            continue;
        if (r.script() != QChar::Script_Latin)
            return false;
        ++letters;
    }
    return letters >= 2;
}

QString writtenByWord(QStringView result, bool wordOfCapitals) {
    if (wordOfCapitals)
        return result.toString().toUpper();
    QString written = result.toString();
    bool first = true;
    for (QChar& c : written) {
        if (!c.isLetter())
            continue;
        c = first ? c.toUpper() : c.toLower();
        first = false;
    }
    return written;
}

std::optional<bool> WordCase::ofCapitalAt(const char16_t* s, qsizetype length, qsizetype pos, bool complete) {
    if (pos < m_decidedEnd)
        return m_decidedCapitals;
    bool small = m_small;
    const qsizetype end = lettersEnd(s, length, pos, small);
    if (end == length && !complete)
        return std::nullopt;
    if (m_letters + (end - pos) >= 2) {
        m_decidedEnd = end;
        m_decidedCapitals = !small;
        return m_decidedCapitals;
    }
    // A word of one letter: the next word of two or more letters on the line decides, for every
    // word of one letter up to it.
    qsizetype next = end;
    bool capitals = false;
    for (;;) {
        while (next < length && !isLetter(s[next]) && !isLineBreak(s[next]))
            ++next;
        if (next == length && !complete)
            return std::nullopt;
        if (next == length || isLineBreak(s[next]))
            break;
        bool nextSmall = false;
        const qsizetype nextEnd = lettersEnd(s, length, next, nextSmall);
        if (nextEnd == length && !complete)
            return std::nullopt;
        if (nextEnd - next >= 2) {
            capitals = !nextSmall;
            break;
        }
        next = nextEnd;
    }
    m_decidedEnd = next;
    m_decidedCapitals = capitals;
    return capitals;
}

void WordCase::consumed(const char16_t* s, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        if (isLetter(s[i])) {
            ++m_letters;
            m_small = m_small || isSmall(s[i]);
        } else {
            m_letters = 0;
            m_small = false;
        }
    }
}

void WordCase::dropped(qsizetype n) {
    m_decidedEnd = std::max<qsizetype>(m_decidedEnd - n, 0);
}

} // namespace run::walk
