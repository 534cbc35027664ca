#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace text {

/// The source of a run with every Cyrillic letter that arrives decomposed (a base letter followed
/// by combining marks, as some systems copy "й" as "и" + U+0306) composed to its single
/// character (NFC of that letter): й Й ё Ё ї Ї ў Ў and the like. Marks on other letters (Latin
/// among them) and marks that compose with nothing stay as they are. A text without combining
/// marks comes back as it is, without a copy.
QString composedCyrillic(const QString& text);

/// Whether a unit of s[from, to) is a combining mark after a Cyrillic letter, one that
/// composedCyrillic would compose (the unit before `from` counts as the one before it).
bool holdsDecomposed(const char16_t* s, qsizetype from, qsizetype to);

/// composedCyrillic over a text given in slices of any size: what it passes to `out`, put
/// together, is composedCyrillic of the whole text. It holds back the last character of each
/// slice with the marks after it (marks in the next slice may belong to it); a slice without
/// decomposed letters is passed on without a copy.
class CyrillicComposer {
public:
    using Sink = std::function<void(QStringView)>;
    void feed(QStringView slice, const Sink& out);
    /// Passes on what is held back.
    void finish(const Sink& out);

private:
    /// A run of marks longer than this composes with nothing that matters: it is passed on.
    static constexpr qsizetype MaxHeld = 4096;
    QString m_held;
};

} // namespace text
