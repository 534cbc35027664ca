#pragma once

// Capitals by word: how a capital Cyrillic letter that becomes several Latin letters is
// written, by the case of its word. Internal to run/.

#include <QString>
#include <QStringView>

#include <optional>

namespace run::walk {

/// Whether a step that turned the one unit `source` into `result` follows the rule: `source` is
/// a capital Cyrillic letter and `result` holds two or more letters, all of them Latin.
bool takesWordCapitals(char16_t source, QStringView result);

/// `result` as the rule writes it: all in capitals in a word of capitals ("ZH"), else its
/// first letter a capital and the others small ("Zh").
QString writtenByWord(QStringView result, bool wordOfCapitals);

/// Decides, for the capitals a walk meets, whether their word is a word of capitals. A word is a
/// run of letters; it is one of capitals when none of its first WordLetters letters is small. A
/// word of one letter takes the case of the next word of two or more letters on its line that
/// begins within OneLetterReach units after it, and without one is not a word of capitals
/// ("Ж. Иванов" gives "Zh. Ivanov", "Я ЗНАЮ" "JA ZNAJU"). Nothing is looked for past the line's
/// end, so every line is decided on its own.
///
/// Both bounds keep the look-ahead short, so that a streaming walk holds back at most about
/// OneLetterReach + WordLetters units and every unit is looked at a bounded number of times, on
/// a word or a line of any length. No Russian word comes near them.
///
/// The walk passes every unit it consumes to consumed(), in order, so the letters of a word
/// before the current position need not be held.
class WordCase {
public:
    static constexpr qsizetype WordLetters = 64;
    static constexpr qsizetype OneLetterReach = 256;

    /// Whether the capital at `pos` of the `length` units at `s` is in a word of capitals.
    /// Nothing when the units end before that is known and `complete` is false (more of the
    /// text is still to come): the walk then waits for more.
    std::optional<bool> ofCapitalAt(const char16_t* s, qsizetype length, qsizetype pos, bool complete);
    /// The walk consumed the units from..to.
    void consumed(const char16_t* s, qsizetype from, qsizetype to);
    /// The first `n` units were dropped: positions move back by `n`.
    void dropped(qsizetype n);

private:
    std::optional<bool> ofOneLetterAt(const char16_t* s, qsizetype length, qsizetype pos, bool complete);

    qsizetype m_letters = 0;        ///< letters of the word in progress before the position
    bool m_small = false;           ///< one of its first WordLetters letters is small
    qsizetype m_decidedEnd = 0;     ///< capitals before here have their case decided ...
    bool m_decidedCapitals = false; ///< ... as this
    /// No word of two or more letters begins between the last word of one letter looked at and
    /// here, on its line: the next such word's look-ahead goes on from here.
    qsizetype m_plainEnd = 0;
};

} // namespace run::walk
