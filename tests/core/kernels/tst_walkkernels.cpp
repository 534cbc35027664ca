#include "kernels/WalkDispatch.h"

#include "EntryTables.h"

#include <QTest>

#include <typeinfo>
#include <vector>

using namespace Qt::StringLiterals;
using namespace kernels::walk;

/// Each vector form of the walk's block kernels against the plain one, on blocks whose every edge
/// the rows reach.
class TestWalkKernels : public QObject {
    Q_OBJECT
private slots:
    void theChoiceFollowsTheFeatures();
    void sse2UnitsToResolveMatchPlain_data();
    void sse2UnitsToResolveMatchPlain();
    void avx2AsciiRunsMatchPlain_data();
    void avx2AsciiRunsMatchPlain();
};

// Under TAVROLIN_KERNEL=scalar (the test's second run) the plain set, else the best one chosen.
void TestWalkKernels::theChoiceFollowsTheFeatures() {
    const kernels::Features& f = kernels::chosen();
    const std::type_info& expected = f.avx2   ? typeid(Avx2Blocks)
                                     : f.sse2 ? typeid(Sse2Blocks)
                                              : typeid(PlainBlocks);
    const std::type_info& got =
        withBlocks([]<class Blocks>(Blocks) -> const std::type_info& { return typeid(Blocks); });
    QCOMPARE(got.name(), expected.name());
    if (qgetenv("TAVROLIN_KERNEL") == "scalar")
        QCOMPARE(got.name(), typeid(PlainBlocks).name());
}

void TestWalkKernels::sse2UnitsToResolveMatchPlain_data() {
    QTest::addColumn<QList<int>>("marked"); // the units of the block that hold the mark
    QTest::addColumn<int>("mark");
    QTest::newRow("no unit marked") << QList<int>{} << 0x1234;
    QTest::newRow("the block's first and last units") << QList<int>{0, 63} << 0x1234;
    QTest::newRow("the edges of each group of 16") << QList<int>{7, 8, 15, 16, 31, 32, 47, 48} << 0x1234;
    QTest::newRow("a mark with its top bit set") << QList<int>{1, 62} << 0xFFFE;
    QTest::newRow("a mark of 0x8000") << QList<int>{5, 40} << 0x8000;
    QList<int> all;
    for (int k = 0; k < bounds::BlockUnits; ++k)
        all << k;
    QTest::newRow("every unit") << all << 0x0041;
}

void TestWalkKernels::sse2UnitsToResolveMatchPlain() {
    if (!kernels::chosen().sse2)
        QSKIP("no SSE2 kernels in this build or on this processor, or turned off");
    QFETCH(QList<int>, marked);
    QFETCH(int, mark);
    // The other units around the mark, a unit apart from it, and one its signed compare could
    // take for it.
    alignas(16) char16_t v[bounds::BlockUnits + bounds::RunCopy];
    for (int k = 0; k < bounds::BlockUnits + bounds::RunCopy; ++k)
        v[k] = char16_t(k % 3 == 0 ? mark ^ 1 : k % 3 == 1 ? mark ^ 0x8000 : u'a');
    for (const int k : marked)
        v[k] = char16_t(mark);
    const std::uint64_t plain = PlainBlocks::unitsToResolve(v, char16_t(mark));
    QCOMPARE(Sse2Blocks::unitsToResolve(v, char16_t(mark)), plain);
    std::uint64_t expected = 0;
    for (const int k : marked)
        expected |= std::uint64_t(1) << k;
    QCOMPARE(plain, expected);
}

void TestWalkKernels::avx2AsciiRunsMatchPlain_data() {
    QTest::addColumn<bool>("latin");
    QTest::addColumn<QStringList>("entries"); // "index=entry" for the default table, else "key=value"
    QTest::addColumn<QString>("text");
    const QString cases = u"Sh SH sH sh shch SHCH sCh Zh ZH zH Ju JU jA Jo jO xq XQ Wq `'. "_s;
    QTest::newRow("Latin, all-ASCII blocks of digraphs in every case")
        << true << QStringList() << cases.repeated(4);
    QTest::newRow("Latin, letters without entries of more than one unit")
        << true << QStringList() << u"a b c d e f g "_s.repeated(30);
    QTest::newRow("Latin, a non-ASCII unit now and then")
        << true << QStringList() << QString(cases + u"ж"_s + cases.left(23) + u"é"_s).repeated(3);
    QTest::newRow("Latin, steps of three and four units across the blocks")
        << true << QStringList{u"22=sc"_s, u"23=sh"_s, u"24=shc"_s, u"29=scj"_s, u"30=j"_s}
        << u"shcscjshscsSHCScJ jjsh "_s.repeated(12);
    QTest::newRow("additional, case-sensitive keys, values of other than one unit")
        << false
        << QStringList{u"sh=ш"_s, u"Sh=Ш"_s, u"SH=Щ!"_s, u"shch=щ"_s, u"sch=щщ"_s, u"ts=ц"_s, u"s="_s}
        << QString(cases + u"tsts st tS ss schsh "_s).repeated(4);
    QTest::newRow("additional, a value longer than three units: the general way")
        << false << QStringList{u"ts=long value"_s, u"k=к"_s, u"kh=х"_s} << u"tskhk tt kts "_s.repeated(20);
    QTest::newRow("additional, more than four longer keys: the general way")
        << false << QStringList{u"sa=1"_s, u"sb=2"_s, u"sc=3"_s, u"sd=4"_s, u"se=5"_s, u"s=с"_s}
        << u"sasbscsdsesfs "_s.repeated(20);
    QTest::newRow("additional, keys of five past the block")
        << false << QStringList{u"shchh=A"_s, u"shch=B"_s, u"sh=C"_s}
        << u"shchhshchshchhh sh "_s.repeated(12);
    QTest::newRow("additional, a key continued beyond ASCII")
        << false << QStringList{u"ké=X"_s, u"k=к"_s, u"kk=Y"_s}
        << u"kakkk kek "_s.repeated(8) + u"ké"_s + u"kakkk kek "_s.repeated(20);
}

namespace {

struct Written {
    AsciiRun run;
    QString out;
};

template <class Table, class RunOf> Written written(const QString& text, const Table& table, RunOf runOf) {
    const qsizetype until = text.size() - bounds::BlockUnits - bounds::BlockReach;
    std::vector<char16_t> out(size_t(bounds::result(Direction::Additional, text.size())), u'\xFFFF');
    const AsciiRun r = runOf(reinterpret_cast<const char16_t*>(text.utf16()), 0, until, table, out.data());
    return {r, QString(reinterpret_cast<const QChar*>(out.data()), r.out - out.data())};
}

} // namespace

// Each row's text after 0 to 70 units of padding, so that its groups and its units beyond ASCII
// fall at every place of a block, the block's last unit, the one past it and the units after
// it that a step may consume included.
void TestWalkKernels::avx2AsciiRunsMatchPlain() {
#if !TAVROLIN_BUILT_AVX2
    QSKIP("no AVX2 kernels in this build");
#else
    if (!kernels::chosen().avx2)
        QSKIP("no AVX2 on this processor, or turned off");
    QFETCH(bool, latin);
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    const entrytables::EntryTables tables = entrytables::tablesOf(latin, entries);
    const auto latinTable = engine::compiledLatin(tables.standard);
    const auto additionalTable = engine::compiledAdditional(tables.additional);
    qint64 steps = 0;
    for (int pad = 0; pad <= 70; ++pad) {
        const QString padded = QString(pad, u'b') + text;
        const Written plain = latin ? written(padded, *latinTable, PlainBlocks::latinAsciiRun)
                                    : written(padded, *additionalTable, PlainBlocks::additionalAsciiRun);
        const Written wide = latin ? written(padded, *latinTable, Avx2Blocks::latinAsciiRun)
                                   : written(padded, *additionalTable, Avx2Blocks::additionalAsciiRun);
        const QByteArray at = "padding " + QByteArray::number(pad);
        QVERIFY2(wide.run.pos == plain.run.pos, at);
        QVERIFY2(wide.run.steps == plain.run.steps, at);
        QVERIFY2(wide.run.partial == plain.run.partial, at);
        if (plain.run.steps)
            QVERIFY2(wide.run.last == plain.run.last, at);
        QVERIFY2(wide.out == plain.out, at);
        steps += plain.run.steps;
    }
    QVERIFY(steps > 0); // the rows' blocks are taken, not only refused
#endif
}

QTEST_GUILESS_MAIN(TestWalkKernels)
#include "tst_walkkernels.moc"
