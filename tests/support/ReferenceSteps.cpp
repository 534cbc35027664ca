#include "ReferenceSteps.h"

#include "engine/Alphabet.h"

namespace reference {

using namespace engine;

namespace {

void lowerInPlace(QString& s) {
    s = lowerSimple(s);
}

} // namespace

QString TransLR(QString& c1, QString& c2, QString& c3, qint32& Symb, const StandardTable& table,
                ReferenceState& state) {
    lowerInPlace(c1);
    lowerInPlace(c2);
    lowerInPlace(c3);
    if (Symb == 1)
        for (int i = 0; i < LetterCount; ++i)
            state.alphabetLR[static_cast<size_t>(i)] = GetLetter(i);

    const QString g1 = c1;
    const QString g2 = c1 + c2;
    const QString g3 = c1 + c2 + c3;

    if (c1 == u"w")
        return QStringLiteral("в");
    if (c1 == u"x")
        return QStringLiteral("кс");
    if (c1 == u"q")
        return QStringLiteral("кв");

    for (int i = 0; i < LetterCount; ++i)
        if (table[static_cast<size_t>(i)] == g3) {
            Symb += 2;
            return state.alphabetLR[static_cast<size_t>(i)];
        }
    for (int i = 0; i < LetterCount; ++i)
        if (table[static_cast<size_t>(i)] == g2) {
            Symb += 1;
            return state.alphabetLR[static_cast<size_t>(i)];
        }
    for (int i = 0; i < LetterCount; ++i)
        if (table[static_cast<size_t>(i)] == g1)
            return state.alphabetLR[static_cast<size_t>(i)];
    return c1;
}

QString TransRL(QString& c, const StandardTable& table, ReferenceState& state) {
    lowerInPlace(c);
    for (int i = 0; i < LetterCount; ++i)
        state.alphabetRL[static_cast<size_t>(i)] = GetLetter(i);
    for (int i = 0; i < LetterCount; ++i)
        if (state.alphabetRL[static_cast<size_t>(i)] == c)
            return table[static_cast<size_t>(i)];
    return c;
}

QString TransAdd(const QString& c1, const QString& c2, const QString& c3, const QString& c4,
                 const QString& c5, qint32& Symb, ReferenceState& state) {
    const std::array<QString, 5> groups = {c1 + c2 + c3 + c4 + c5, c1 + c2 + c3 + c4, c1 + c2 + c3, c1 + c2,
                                           c1};
    const AdditionalTable& t = state.loaded;
    for (size_t g = 0; g < groups.size(); ++g) {
        for (qsizetype k = 0; k < t.keys.size(); ++k) {
            if (t.keys[k] == groups[g]) {
                Symb += static_cast<qint32>(4 - g);
                return t.values[k];
            }
        }
    }
    return c1;
}

} // namespace reference
