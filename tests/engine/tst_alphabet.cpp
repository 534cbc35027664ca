#include "engine/Alphabet.h"

#include <QTest>

class TestAlphabet : public QObject {
    Q_OBJECT
private slots:
    void getLetter_data();
    void getLetter();
    void caseMapping_data();
    void caseMapping();
};

void TestAlphabet::getLetter_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("letter");
    QTest::newRow("first") << 0 << QStringLiteral("а");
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

QTEST_GUILESS_MAIN(TestAlphabet)
#include "tst_alphabet.moc"
