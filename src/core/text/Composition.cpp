#include "text/Composition.h"

#include "kernels/MarkScan.h"

#include <algorithm>

namespace text {

namespace {

using kernels::isCombiningMark;

bool isCyrillicLetter(char16_t c) {
    return c >= 0x400 && c <= 0x4FF;
}

/// The first position of a mark that follows a Cyrillic letter, or text.size(). Every run's
/// source passes through here: the marks are found by the kernel, a text without them in one pass.
qsizetype firstDecomposed(QStringView text) {
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = kernels::firstMark(s, n); i < n; i += 1 + kernels::firstMark(s + i + 1, n - i - 1))
        if (i > 0 && isCyrillicLetter(s[i - 1]))
            return i;
    return n;
}

QString composedFrom(QStringView text, qsizetype firstMark) {
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    out += text.first(firstMark - 1);
    for (qsizetype i = firstMark - 1; i < n;) {
        const char16_t c = text[i].unicode();
        qsizetype j = i + 1;
        if (isCyrillicLetter(c))
            while (j < n && isCombiningMark(text[j].unicode()))
                ++j;
        if (j > i + 1)
            out += text.sliced(i, j - i).toString().normalized(QString::NormalizationForm_C);
        else
            out += text[i];
        i = j;
    }
    return out;
}

} // namespace

bool holdsDecomposed(const char16_t* s, qsizetype from, qsizetype to) {
    const qsizetype begin = std::max<qsizetype>(from, 1) - 1;
    return begin < to && firstDecomposed(QStringView(s + begin, to - begin)) != to - begin;
}

QString composedCyrillic(const QString& text) {
    const qsizetype first = firstDecomposed(text);
    return first == text.size() ? text : composedFrom(text, first);
}

void CyrillicComposer::feed(QStringView slice, const Sink& out) {
    // Marks at the start of the slice belong to the character held back from the last one.
    qsizetype marks = 0;
    while (marks < slice.size() && isCombiningMark(slice[marks].unicode()))
        ++marks;
    m_held += slice.first(marks);
    slice = slice.sliced(marks);
    if (slice.isEmpty() && m_held.size() < MaxHeld)
        return;
    if (!m_held.isEmpty()) {
        out(composedCyrillic(m_held));
        m_held.clear();
    }
    if (slice.isEmpty())
        return;
    // The last character may get marks from the next slice: hold it back with the marks after it.
    qsizetype split = slice.size();
    while (split > 0 && isCombiningMark(slice[split - 1].unicode()))
        --split;
    split = std::max<qsizetype>(split - 1, 0);
    const QStringView ready = slice.first(split);
    if (const qsizetype first = firstDecomposed(ready); first == ready.size())
        out(ready);
    else
        out(composedFrom(ready, first));
    m_held = slice.sliced(split).toString();
}

void CyrillicComposer::finish(const Sink& out) {
    if (!m_held.isEmpty())
        out(composedCyrillic(m_held));
    m_held.clear();
}

} // namespace text
