#pragma once

#include "engine/Engine.h"
#include "engine/StandardTable.h"

#include <QString>

#include <array>

/// The three conversion steps written as the step algorithms read, the yardstick the compiled
/// steps of engine/Compiled.h are held to. Each is given the characters at the current position
/// (one-character strings, empty past the end of the text) and the 1-based position Symb, which
/// it moves on by the characters it consumed beyond the first.
namespace reference {

/// What the steps keep between calls: the alphabet copies and the loaded additional table.
struct ReferenceState {
    std::array<QString, engine::LetterCount> alphabetLR;
    std::array<QString, engine::LetterCount> alphabetRL;
    engine::AdditionalTable loaded;
};

/// Latin to Cyrillic. Lower-cases c1, c2, c3 in place; w, x and q convert by a fixed rule;
/// otherwise the longest group of three, two, one characters equal to a table entry (lowest
/// index first) gives its letter and moves Symb on by 2, 1 or 0. Returns the lower-cased c1
/// when nothing matched. Rebuilds the alphabet copy when Symb is 1.
QString TransLR(QString& c1, QString& c2, QString& c3, qint32& Symb, const engine::StandardTable& table,
                ReferenceState& state);

/// Cyrillic to Latin. Lower-cases c in place; returns the table entry of the letter unchanged,
/// or c when it is none of the 33 letters. Never moves Symb.
QString TransRL(QString& c, const engine::StandardTable& table, ReferenceState& state);

/// Additional table, over state.loaded as it stands: the longest group of five to one
/// characters equal to a key (first pair in order on ties) gives the pair's value and moves
/// Symb on by 4 to 0; otherwise c1 unchanged. No case folding.
QString TransAdd(const QString& c1, const QString& c2, const QString& c3, const QString& c4,
                 const QString& c5, qint32& Symb, ReferenceState& state);

} // namespace reference
