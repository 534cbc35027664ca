#pragma once

#include "engine/StandardTable.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>

namespace engine {

/// The additional table as a step uses it: the pairs of the selected table, already turned the
/// way the direction entry asks (key = what is searched for in the text).
struct AdditionalTable {
    QStringList keys;
    QStringList values;
    qint32 count = 0;
    /// 0 none, 1 from source to target, 2 from target to source.
    qint16 AddDirection = 0;
};

/// What the engine keeps between steps. The run owns one; the window reaches StopTrans
/// through it to ask a running conversion to stop.
struct EngineState {
    std::array<QString, LetterCount> alphabetLR;
    std::array<QString, LetterCount> alphabetRL;
    AdditionalTable loaded;
    /// 1 = a stop of the running conversion has been requested.
    std::atomic<qint16> StopTrans{0};
};

// The three conversion steps, written as the step algorithms read: each is given the characters
// at the current position (one-character strings, empty past the end of the text) and the
// 1-based position Symb, which it moves on by the characters it consumed beyond the first.
// The run itself uses the compiled matchers of engine/Compiled.h, which give the same answers
// much faster; these stay as the reference they are checked against.

/// Latin to Cyrillic. Lower-cases c1, c2, c3 in place; w, x and q convert by a fixed rule;
/// otherwise the longest group of three, two, one characters equal to a table entry (lowest
/// index first) gives its letter and moves Symb on by 2, 1 or 0. Returns the lower-cased c1
/// when nothing matched. Rebuilds the alphabet copy when Symb is 1.
QString TransLR(QString& c1, QString& c2, QString& c3, qint32& Symb, const StandardTable& table,
                EngineState& state);

/// Cyrillic to Latin. Lower-cases c in place; returns the table entry of the letter unchanged,
/// or c when it is none of the 33 letters. Never moves Symb.
QString TransRL(QString& c, const StandardTable& table, EngineState& state);

/// Additional table, over state.loaded as it stands: the longest group of five to one
/// characters equal to a key (first pair in order on ties) gives the pair's value and moves
/// Symb on by 4 to 0; otherwise c1 unchanged. No case folding.
QString TransAdd(const QString& c1, const QString& c2, const QString& c3, const QString& c4,
                 const QString& c5, qint32& Symb, EngineState& state);

} // namespace engine
