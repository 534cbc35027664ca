#include "engine/UnitTable.h"

#include <QTest>

#include <vector>

// The block kernels find a block's ToResolve units by comparing its oneUnitSteps() with resolveMark(): a unit
// that is not ToResolve and gives the mark would be taken for one that may begin a longer step.
class TestUnitTable : public QObject {
    Q_OBJECT
private slots:
    void markIsNoSingleResult_data();
    void markIsNoSingleResult();
};

void TestUnitTable::markIsNoSingleResult_data() {
    QTest::addColumn<int>("oddUnit");
    QTest::addColumn<int>("takenMark");
    // Every unit maps to itself but the ToResolve one: its own value is the only one left.
    QTest::newRow("only free value") << 0x1234 << -1;
    QTest::newRow("unit 0 ToResolve") << 0 << -1;
    // Unit 0 maps to 1 as well: 0 is free, 1 is taken twice.
    QTest::newRow("0 gives 1") << 0x4321 << 0;
}

void TestUnitTable::markIsNoSingleResult() {
    QFETCH(int, oddUnit);
    QFETCH(int, takenMark);
    engine::UnitTable table([](std::uint64_t* entries) {
        for (int c = 0; c < 0x10000; ++c)
            entries[c] = engine::piece::unit(char16_t(c));
    });
    if (takenMark >= 0)
        table.set(char16_t(takenMark), engine::piece::unit(char16_t(takenMark + 1)));
    table.set(char16_t(oddUnit),
              engine::piece::ToMatch | engine::piece::ToResolve | engine::piece::unit(u'x'));
    table.seal();
    const char16_t mark = table.resolveMark();
    QCOMPARE(table.oneUnitSteps()[oddUnit], mark);
    for (int c = 0; c < 0x10000; ++c) {
        if (c == oddUnit)
            continue;
        QVERIFY2(table.oneUnitSteps()[c] != mark, qPrintable(QString::number(c, 16)));
        QCOMPARE(table.oneUnitSteps()[c], char16_t(table[char16_t(c)]));
    }
}

QTEST_APPLESS_MAIN(TestUnitTable)
#include "tst_unittable.moc"
