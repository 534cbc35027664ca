#include "engine/Alphabet.h"
#include "engine/AsciiClasses.h"

#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

// The classes that both compiled tables with ASCII blocks build with AsciiClasses::of: the block
// kernels resolve a unit only where the classes mark it and the unit after it, and write every
// other unit's single from the groups, so a lost mark or a wrong single is a wrong result.
class TestAsciiClasses : public QObject {
    Q_OBJECT
private slots:
    void marksAndOneUnitSteps_data();
    void marksAndOneUnitSteps();
};

namespace {

bool marked(const engine::AsciiClasses& k, int a, int b) {
    return (k.firstLo[a & 15] & k.firstHi[a >> 4] & k.nextLo[b & 15] & k.nextHi[b >> 4]) != 0;
}

// The single the shuffles give unit `a`: its own unit where its group is kept, else the group's.
char16_t shuffledSingle(const engine::AsciiClasses& k, int a) {
    const int g = a >> 4;
    if (k.keep[g])
        return char16_t(a);
    for (int q = 0; q < k.changedCount; ++q)
        if (k.changed[q].key[0] == g << 4)
            return char16_t(k.changed[q].low[a & 15] | k.changed[q].high[a & 15] << 8);
    return 0xFFFF; // in no group: never a unit below 128
}

} // namespace

void TestAsciiClasses::marksAndOneUnitSteps_data() {
    // Per unit: "a>bc" a may be continued by b or c; "a!" a's step is always resolved; "a=b" a
    // is not ToResolve and its one-unit step is b.
    QTest::addColumn<QStringList>("units");
    QTest::newRow("pairs, an always unit, a changed single")
        << QStringList{u"s>hc"_s, u"z>h"_s, u"c>h"_s, u"x!"_s, u"'=`"_s, u"a=A"_s};
    QTest::newRow("more follower sets than classes: the eighth shares one") << QStringList{
        u"a>b"_s, u"c>d"_s, u"e>f"_s, u"g>h"_s, u"i>j"_s, u"k>l"_s, u"m>n"_s, u"o>p"_s, u"q>r"_s, u"s>t"_s};
    QTest::newRow("units at the ends of the range")
        << QStringList{u"\u0000>~"_s, u"\u007f!"_s, u"~>\u0000\u007f"_s};
    QTest::newRow("nothing ToResolve: every group kept") << QStringList{};
}

void TestAsciiClasses::marksAndOneUnitSteps() {
    QFETCH(QStringList, units);
    engine::UnitTable table([](std::uint64_t* entries) {
        for (size_t c = 0; c < engine::UnitCount; ++c)
            entries[c] = engine::piece::unit(char16_t(c));
    });
    std::map<char16_t, QString> followers; // and "!" for the always units
    for (const QString& u : units) {
        const char16_t a = u[0].unicode();
        if (u[1] == u'=') {
            table.set(a, engine::piece::unit(u[2].unicode()));
            continue;
        }
        table.set(a, engine::piece::ToMatch | engine::piece::ToResolve | engine::piece::unit(a));
        followers[a] = u.mid(1);
    }
    const engine::AsciiClasses k =
        engine::AsciiClasses::of(table, [&](std::uint64_t e, engine::AsciiClasses::Unit& u) {
            const QString& f = followers.at(char16_t(e));
            if (f == u"!"_s) {
                u.always = true;
                return;
            }
            for (const QChar b : f.mid(1))
                u.mayContinueWith(b.unicode());
        });

    for (const auto& [a, f] : followers) {
        if (f == u"!"_s) {
            for (int b = 0; b < engine::AsciiClasses::Units; ++b)
                QVERIFY2(marked(k, a, b), qPrintable(QStringLiteral("%1 then %2").arg(int(a)).arg(b)));
            continue;
        }
        for (const QChar b : f.mid(1))
            QVERIFY2(marked(k, a, b.unicode()),
                     qPrintable(QStringLiteral("%1 then %2").arg(int(a)).arg(b.unicode())));
    }
    // An always unit counts as its own single; the others are their entries' units.
    for (int a = 0; a < engine::AsciiClasses::Units; ++a)
        QCOMPARE(shuffledSingle(k, a), char16_t(table[char16_t(a)]));

    // The resolvers' rows: one of 128 cells per unit that may be marked, in unit order.
    const std::vector<std::uint16_t> rows = k.cellRows();
    int row = 0;
    for (int a = 0; a < engine::AsciiClasses::Units; ++a) {
        if (!k.mayMark(size_t(a)))
            continue;
        QCOMPARE(int(rows[size_t(a)]), row * engine::AsciiClasses::Units);
        ++row;
    }
    QVERIFY(row >= int(followers.size()));
}

QTEST_APPLESS_MAIN(TestAsciiClasses)
#include "tst_asciiclasses.moc"
