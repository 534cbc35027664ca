/*
 * Pins the engine's numbering of Russian letters and its case mapping of single UTF-16 units.
 * Letters are checked in both directions, index to letter and back. Case mapping is checked on
 * short strings, then over the 16-bit range against QChar. The reverse sets are compared with an
 * inverse built from lowerUnit itself, so that test shows agreement with the mapping and relies on
 * the QChar comparison for the mapping being right.
 */
#include "engine/Alphabet.h"

#include <map>
#include <vector>

#include <QTest>

class TestAlphabet : public QObject {
    Q_OBJECT
private slots:
    void getLetter_data();
    void getLetter();
    void caseMapping_data();
    void caseMapping();
    void everyUnitMapsAsQChar();
    void loweringSetsInvertTheLowerCase();
};

void TestAlphabet::getLetter_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("letter");
    QTest::newRow("first") << 0 << QStringLiteral("а");
    // й and ё stand behind я, so each letter after и moves down: к is 9, not 10, and я is 30.
    QTest::newRow("к where й would stand") << 9 << QStringLiteral("к");
    QTest::newRow("я") << 30 << QStringLiteral("я");
    QTest::newRow("й at 31") << 31 << QStringLiteral("й");
    QTest::newRow("ё last") << 32 << QStringLiteral("ё");
    QTest::newRow("past the end") << 33 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TestAlphabet::getLetter() {
    QFETCH(int, index);
    QFETCH(QString, letter);
    QCOMPARE(engine::GetLetter(index), letter);
    // The out-of-range rows expect an empty string, which has no letter[0] to turn back into an
    // index.
    if (!letter.isEmpty())
        QCOMPARE(engine::LetterIndex(letter[0].unicode()), index);
}

void TestAlphabet::caseMapping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::newRow("latin") << QStringLiteral("aZ") << QStringLiteral("AZ") << QStringLiteral("az");
    QTest::newRow("cyrillic with ё") << QStringLiteral("ёЖя") << QStringLiteral("ЁЖЯ")
                                     << QStringLiteral("ёжя");
    QTest::newRow("no case") << QStringLiteral("5 ,`'\r\n") << QStringLiteral("5 ,`'\r\n")
                             << QStringLiteral("5 ,`'\r\n");
    // Full Unicode upper-casing would give SS; the simple mapping is one unit to one unit and
    // leaves ß alone.
    QTest::newRow("sharp s keeps its length")
        << QStringLiteral("ß") << QStringLiteral("ß") << QStringLiteral("ß");
    QTest::newRow("surrogate pair unchanged")
        << QString::fromUcs4(U"\U0001F600") << QString::fromUcs4(U"\U0001F600")
        << QString::fromUcs4(U"\U0001F600");
}

void TestAlphabet::caseMapping() {
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QCOMPARE(engine::upperSimple(text), upper);
    QCOMPARE(engine::lowerSimple(text), lower);
}

// The tables skip the blocks without case; every unit must still map as QChar maps it.
void TestAlphabet::everyUnitMapsAsQChar() {
    // The counter is wider than a unit: a char16_t would wrap from 0xFFFF to 0 and the loop would
    // not end.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const char32_t l = QChar::toLower(c);
        const char32_t u = QChar::toUpper(c);
        const char16_t unit = char16_t(c);
        // A mapping that does not fit in one unit is expected to leave the unit as it was.
        if (engine::lowerUnit(unit) != (l < 0x10000 ? char16_t(l) : unit) ||
            engine::upperUnit(unit) != (u < 0x10000 ? char16_t(u) : unit))
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
    }
}

void TestAlphabet::loweringSetsInvertTheLowerCase() {
    std::map<char16_t, std::vector<char16_t>> expected;
    for (char32_t c = 0; c < 0x10000; ++c)
        expected[engine::lowerUnit(char16_t(c))].push_back(char16_t(c));
    // Units are collected in ascending order, so the order within a set counts too. A unit that
    // nothing lowers to, such as K, must give an empty set.
    for (char32_t l = 0; l < 0x10000; ++l) {
        const auto found = engine::unitsLoweringTo(char16_t(l));
        const auto it = expected.find(char16_t(l));
        const std::vector<char16_t> want = it == expected.end() ? std::vector<char16_t>() : it->second;
        if (std::vector<char16_t>(found.begin(), found.end()) != want)
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(l), 4, 16, QLatin1Char('0'))));
    }
    // The Kelvin sign lowers to k with K.
    const auto k = engine::unitsLoweringTo(u'k');
    // The extra parentheses keep the macro from splitting its argument at the commas in the
    // braces.
    QCOMPARE(std::vector<char16_t>(k.begin(), k.end()), (std::vector<char16_t>{u'K', u'k', u'\u212A'}));
}

QTEST_GUILESS_MAIN(TestAlphabet)
#include "tst_alphabet.moc"
