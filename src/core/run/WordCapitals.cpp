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

/// The end of the run of letters from `from`, looked at up to `most` letters; `small` tells
/// whether one of those is small.
qsizetype lettersEnd(const char16_t* s, qsizetype length, qsizetype from, qsizetype most, bool& small) {
    const qsizetype last = from + std::min(most, length - from);
    qsizetype end = from;
    for (; end < last && isLetter(s[end]); ++end)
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
    if (m_letters >= WordLetters)
        return !m_small;
    // The word's letters up to its WordLetters-th.
    bool small = m_small;
    const qsizetype most = WordLetters - m_letters;
    const qsizetype end = lettersEnd(s, length, pos, most, small);
    if (end == length && end - pos < most && !complete)
        return std::nullopt;
    if (m_letters + (end - pos) >= 2) {
        m_decidedEnd = end;
        m_decidedCapitals = !small;
        return m_decidedCapitals;
    }
    return ofOneLetterAt(s, length, pos, complete);
}

std::optional<bool> WordCase::ofOneLetterAt(const char16_t* s, qsizetype length, qsizetype pos,
                                            bool complete) {
    // The words between the one at `pos` and the one that decides all have one letter, so the
    // decision holds for each of them up to it (m_decidedEnd). Where the reach ends first, the
    // look-ahead of the next word of one letter goes on from there (m_plainEnd): it ends at a
    // word's edge, and what lies before it holds no word of two or more letters.
    const qsizetype reach = pos + 1 + OneLetterReach;
    qsizetype next = std::max(pos + 1, m_plainEnd);
    bool capitals = false;
    for (;;) {
        while (next < length && next < reach && !isLetter(s[next]) && !isLineBreak(s[next]))
            ++next;
        if (next >= reach) {
            m_plainEnd = next;
            m_decidedEnd = pos + 1;
            m_decidedCapitals = false;
            return false;
        }
        if (next == length && !complete)
            return std::nullopt;
        if (next == length || isLineBreak(s[next]))
            break;
        bool nextSmall = false;
        const qsizetype nextEnd = lettersEnd(s, length, next, WordLetters, nextSmall);
        if (nextEnd == length && nextEnd - next < WordLetters && !complete)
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
            m_small = m_small || (m_letters < WordLetters && isSmall(s[i]));
            ++m_letters;
        } else {
            m_letters = 0;
            m_small = false;
        }
    }
}

void WordCase::dropped(qsizetype n) {
    m_decidedEnd = std::max<qsizetype>(m_decidedEnd - n, 0);
    m_plainEnd = std::max<qsizetype>(m_plainEnd - n, 0);
}

} // namespace run::walk
