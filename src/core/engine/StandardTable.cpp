/*
 * Supplies the built-in Latin spellings as an array returned by value, so a caller can edit its
 * copy and ask again for the defaults.
 */
#include "engine/StandardTable.h"

namespace engine {

StandardTable defaultStandardTable() {
    // Position alone ties a string to its letter: keep LetterIndex order. "e" stands twice, so a
    // spelling does not identify one letter.
    return {
        QStringLiteral("a"),   QStringLiteral("b"),  QStringLiteral("v"),  QStringLiteral("g"),
        QStringLiteral("d"),   QStringLiteral("e"),  QStringLiteral("zh"), QStringLiteral("z"),
        QStringLiteral("i"),   QStringLiteral("k"),  QStringLiteral("l"),  QStringLiteral("m"),
        QStringLiteral("n"),   QStringLiteral("o"),  QStringLiteral("p"),  QStringLiteral("r"),
        QStringLiteral("s"),   QStringLiteral("t"),  QStringLiteral("u"),  QStringLiteral("f"),
        QStringLiteral("h"),   QStringLiteral("c"),  QStringLiteral("ch"), QStringLiteral("sh"),
        QStringLiteral("sch"), QStringLiteral("`"),  QStringLiteral("y"),  QStringLiteral("'"),
        QStringLiteral("e"),   QStringLiteral("ju"), QStringLiteral("ja"), QStringLiteral("j"),
        QStringLiteral("jo"),
    };
}

} // namespace engine
