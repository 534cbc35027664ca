// The composition of decomposed Cyrillic letters.
#include "text/Composition.h"

#include <QTest>

namespace {

// Form D splits "й" into "и" and U+0306, so the rows can be written in readable letters.
QString nfd(const QString& s) {
    return s.normalized(QString::NormalizationForm_D);
}

} // namespace

class TestComposition : public QObject {
    Q_OBJECT
private slots:
    void composedCyrillic_data();
    void composedCyrillic();
    void composedCyrillicKeepsTheTextWithoutMarks();
};

void TestComposition::composedCyrillic_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("composed");
    QTest::newRow("й and Й") << nfd(QStringLiteral("Йошкар-Ола, йод")) << QStringLiteral("Йошкар-Ола, йод");
    QTest::newRow("ё and Ё") << nfd(QStringLiteral("Ёлка, ёж")) << QStringLiteral("Ёлка, ёж");
    QTest::newRow("ї and Ї") << nfd(QStringLiteral("Її")) << QStringLiteral("Її");
    QTest::newRow("ў and Ў") << nfd(QStringLiteral("Ўўзел")) << QStringLiteral("Ўўзел");
    // Ordinary Unicode composition would join these Latin letters with their marks too; here only
    // the Cyrillic pair between them may change.
    QTest::newRow("Latin letters keep their marks")
        << QStringLiteral("e\u0301 и\u0306 c\u030C") << QStringLiteral("e\u0301 й c\u030C");
    QTest::newRow("a stress mark composes with nothing")
        << QStringLiteral("замо\u0301к") << QStringLiteral("замо\u0301к");
    // The first mark has no letter before it and stays, while the next pair still composes.
    QTest::newRow("a mark at the start") << QStringLiteral("\u0306и\u0306") << QStringLiteral("\u0306й");
    // Marks are looked for 32 and eight units at a time: one on each side of those steps, and at
    // the very end.
    for (const int at : {7, 8, 9, 31, 32, 33, 255, 256, 257, 511}) {
        // The letter goes to index at - 1 and its mark to index at: for 32, 31 letters of padding,
        // "и" at 31 and the mark at 32.
        const QString padding(at - 1, u'a');
        QTest::addRow("a mark at unit %d of a long text", at)
            << padding + QStringLiteral("и\u0306") + QString(600 - at, u'b')
            << padding + QStringLiteral("й") + QString(600 - at, u'b');
    }
    // Nothing follows the mark, so a search that stops short of the end would miss it.
    QTest::newRow("a mark as the last unit")
        << QString(300, u'a') + QStringLiteral("е\u0308") << QString(300, u'a') + QStringLiteral("ё");
}

void TestComposition::composedCyrillic() {
    QFETCH(QString, source);
    QFETCH(QString, composed);
    QCOMPARE(text::composedCyrillic(source), composed);
}

void TestComposition::composedCyrillicKeepsTheTextWithoutMarks() {
    const QString source = QStringLiteral("Йошкар-Ола");
    // Compares addresses, not characters: a text without marks must come back sharing the source's
    // data, with no copy made.
    QCOMPARE(text::composedCyrillic(source).constData(), source.constData());
}

QTEST_GUILESS_MAIN(TestComposition)
#include "tst_composition.moc"
