/*
 * Builds large symbol files in a temporary folder and reads them back through the direction list,
 * the table loader and the viewer. The expected counts, first and last items follow from the loops
 * that write the files. Each test writes its own file before reading it; the tests share just the
 * folder, which initTestCase() checks first.
 */
#include "SymbolsFixture.h"

#include "tables/AddSymbolsModel.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/DirectionEntries.h"

#include "TestScale.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Big files must read in time proportional to their size: a quadratic reader over 100,000
// tables or pairs would take hours and run into the test's time-out. What the reading costs is
// measured by bench_badinput.

class TestSymbolsBig : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fiftyMegabytes();
    void megabyteLines();
    void hundredThousandPairs();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestSymbolsBig::initTestCase() {
    QVERIFY(m_dir.isValid());
}

void TestSymbolsBig::fiftyMegabytes() {
    // 100,000 tables of about 500 bytes each, Cyrillic names, UTF-8.
    const int Tables = int(testscale::scaled(100000, 5000));
    QByteArray bytes;
    bytes.reserve(Tables * 530);
    const QByteArray pairs =
        QStringLiteral("Trshch=щ,Trsh=ш\r\nTrja=я\r\nЗамечание к таблице\r\n").toUtf8().repeated(8);
    for (int t = 0; t < Tables; ++t) {
        bytes += QStringLiteral("LNG Таблица %1\r\n").arg(t).toUtf8();
        bytes += pairs;
        bytes += "Trt=" + QByteArray::number(t) + "\r\n";
    }
    // The eight repeats alone are 528 bytes per table, so this holds at any scale and confirms
    // that the input has the intended size.
    QVERIFY(bytes.size() > Tables * 500);
    const QString file = path(u"big.ini"_s);
    QVERIFY(writeBytes(file, bytes));
    // Releases the test's own copy before the readers start.
    bytes.clear();

    const auto entries = tables::LoadFile(file);
    QVERIFY(entries.has_value());
    QCOMPARE(entries->size(), 2 * Tables);
    const QString last = u"Таблица %1 <-"_s.arg(Tables - 1);
    QCOMPARE(entries->last(), last);

    const engine::AdditionalTable table = tables::loadAdditionalTable(file, last);
    // Each of the eight repeats holds three pairs, shch, sh and ja, and a comment that gives none.
    // With the closing pair t this makes 25.
    QCOMPARE(table.count, 8 * 3 + 1);
    // The entry ends in " <-", so keys and values are swapped: the number written after Trt= is
    // now the key, and shch is the first value.
    QCOMPARE(table.keys.last(), QString::number(Tables - 1));
    QCOMPARE(table.values.first(), u"shch"_s);

    tables::AddSymbolsModel viewer;
    QCOMPARE(viewer.LoadSymbols(file), tables::SymbolsReadStatus::Ok);
    QCOMPARE(viewer.names().size(), Tables);
    tables::SymbolsReadStatus status = tables::SymbolsReadStatus::Failed;
    QVERIFY(viewer.chooseTable(Tables - 1, file, status));
    QCOMPARE(viewer.CountSymbols(), 8 * 3 + 1);
}

void TestSymbolsBig::megabyteLines() {
    const QByteArray longTarget(1024 * 1024, 'x');
    QByteArray manyItems;
    // No line end is added, so the 120,000 pairs form a single line of about 1.2 MB.
    for (int i = 0; i < 120000; ++i)
        manyItems += "Tr" + QByteArray::number(i) + "=y,";
    QVERIFY(manyItems.size() > 1024 * 1024);
    const QByteArray bytes = "LNG A\r\nTrlong=" + longTarget + "\r\n" + manyItems +
                             "\r\n\"Trunclosed=" + longTarget + "\r\nLNG B\r\nTrb=2\r\n";
    const QString file = path(u"lines.ini"_s);
    QVERIFY(writeBytes(file, bytes));

    const engine::AdditionalTable a = tables::loadAdditionalTable(file, u"A"_s);
    // One pair with the long value, 120,000 short ones and the one behind the unclosed quote.
    QCOMPARE(a.count, 1 + 120000 + 1);
    QCOMPARE(a.values.first().size(), longTarget.size());
    // Index 0 is the key long, which shifts the numbered keys by one: 119999 stands at index
    // 120000.
    QCOMPARE(a.keys.at(120000), u"119999"_s);
    // The unclosed quote ends with its line: table B below it is still read.
    QCOMPARE(a.values.last().size(), longTarget.size());
    QCOMPARE(tables::loadAdditionalTable(file, u"B"_s).count, 1);
    QCOMPARE(tables::LoadFile(file).value(), (QStringList{u"A"_s, u"A <-"_s, u"B"_s, u"B <-"_s}));
}

void TestSymbolsBig::hundredThousandPairs() {
    constexpr int Pairs = 100000;
    QByteArray bytes = "LNG Big\r\n";
    // The values count down while the keys count up, so the last pair is 99999=1 and a mix-up of
    // key and value would show.
    for (int i = 0; i < Pairs; ++i)
        bytes += "Tr" + QByteArray::number(i) + "=" + QByteArray::number(Pairs - i) + "\r\n";
    const QString file = path(u"pairs.ini"_s);
    QVERIFY(writeBytes(file, bytes));

    const engine::AdditionalTable t = tables::loadAdditionalTable(file, u"Big"_s);
    QCOMPARE(t.count, Pairs);
    QCOMPARE(t.keys.size(), Pairs);
    QCOMPARE(t.keys.last(), u"99999"_s);
    QCOMPARE(t.values.last(), u"1"_s);

    tables::AddSymbolsModel viewer;
    viewer.LoadSymbols(file);
    // The file has a single table, and loading alone is enough for the viewer to show its pairs.
    QCOMPARE(viewer.CountSymbols(), Pairs);
    QCOMPARE(viewer.scrollMaximum(), Pairs - 12);
    QCOMPARE(viewer.SrcSymbols().last(), u"99999"_s);
}

QTEST_GUILESS_MAIN(TestSymbolsBig)
#include "tst_symbolsbig.moc"
