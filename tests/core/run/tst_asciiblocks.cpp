#include "EntryTables.h"
#include "RandomCases.h"

#include "run/TranslationRun.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace randomcases;

/// The real run against the plain one on ASCII text, where the block kernels resolve only the
/// units that a unit's class and the class of the unit after it mark.
class TestAsciiBlocks : public QObject {
    Q_OBJECT
private slots:
    void asciiTextsMatchAcrossBlocks_data();
    void asciiTextsMatchAcrossBlocks();
    void asciiBlocksAtEveryOffset_data();
    void asciiBlocksAtEveryOffset();
};

void TestAsciiBlocks::asciiTextsMatchAcrossBlocks_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("tablePool");
    QTest::newRow("Latin to Cyrillic") << run::NaTranslateLR << AsciiPool;
    QTest::newRow("Latin to Cyrillic, tables beyond ASCII") << run::NaTranslateLR << Pool;
    QTest::newRow("additional table") << QStringLiteral("Table") << AsciiPool;
    QTest::newRow("additional table, tables beyond ASCII") << QStringLiteral("Table") << Pool;
}

// Texts of ASCII units only, with tables of ASCII units or of any: whole blocks of ASCII text,
// whose units are resolved only where the classes of a unit and the unit after it say so.
void TestAsciiBlocks::asciiTextsMatchAcrossBlocks() {
    QFETCH(QString, direction);
    QFETCH(QString, tablePool);
    QRandomGenerator rng(6007);
    compareRuns(direction, rng, std::max(1, caseCount(2000) / 2), 60, 400, AsciiPool, tablePool);
}

void TestAsciiBlocks::asciiBlocksAtEveryOffset_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QStringList>("entries"); // "index=entry" for the default table, else "key=value"
    QTest::addColumn<QString>("text");
    const QString lr = run::NaTranslateLR;
    const QString add = QStringLiteral("Table");
    const QString cases = QStringLiteral("Sh SH sH sh shch SHCH sCh Zh ZH zH Ju JU jA Jo jO xq XQ Wq `'. ");
    QTest::newRow("Latin, digraphs in every case") << lr << QStringList() << cases + cases + cases;
    // z begins only an entry whose second unit is beyond ASCII: in ASCII text it never begins one.
    QTest::newRow("Latin, an entry continued beyond ASCII")
        << lr << QStringList{u"6=zé"_s} << u"zazhzzZe zoo Zh jaz "_s.repeated(5);
    QTest::newRow("Latin, the same with that unit in the text")
        << lr << QStringList{u"6=zé"_s}
        << u"zazhzzZe zoo Zh jaz "_s.repeated(2) + u"zé"_s + u"zazhzzZe zoo Zh jaz "_s.repeated(5);
    QTest::newRow("Latin, three-unit entries on shared pairs")
        << lr << QStringList{u"22=sc"_s, u"23=sh"_s, u"24=shc"_s, u"29=scj"_s, u"30=j"_s}
        << u"shcscjshscsSHCScJ jjsh "_s.repeated(6);
    QTest::newRow("additional, case-sensitive keys, values of other than one unit")
        << add << QStringList{u"sh=ш"_s,   u"Sh=Ш"_s, u"SH=Щ!"_s, u"shch=щ"_s,
                              u"sch=щщ"_s, u"ts=ц"_s, u"t=т"_s,   u"s="_s}
        << cases + u"tsts st tS ss schsh "_s.repeated(4);
    QTest::newRow("additional, a value longer than three units")
        << add << QStringList{u"ts=long value"_s, u"k=к"_s, u"kh=х"_s} << u"tskhk tt kts "_s.repeated(8);
    QTest::newRow("additional, more than four longer keys")
        << add << QStringList{u"sa=1"_s, u"sb=2"_s, u"sc=3"_s, u"sd=4"_s, u"se=5"_s, u"s=с"_s}
        << u"sasbscsdsesfs "_s.repeated(8);
    QTest::newRow("additional, more sets of next units than classes")
        << add << QStringList{u"ab=а"_s, u"cd=б"_s, u"ef=в"_s, u"gh=г"_s, u"ij=д"_s, u"kl=е"_s, u"mn=ж"_s,
                              u"op=з"_s, u"qr=и"_s, u"st=й"_s, u"uv=к"_s, u"wx=л"_s, u"ad=м"_s}
        << u"abcdefghijklmnopqrstuvwxyz adcbfe "_s.repeated(4);
    QTest::newRow("additional, a key continued beyond ASCII")
        << add << QStringList{u"ké=X"_s, u"k=к"_s, u"kk=Y"_s}
        << u"kakkk kek "_s.repeated(4) + u"ké"_s + u"kakkk kek "_s.repeated(10);
    QTest::newRow("additional, keys of five")
        << add << QStringList{u"shchh=A"_s, u"shch=B"_s, u"sh=C"_s} << u"shchhshchshchhh sh "_s.repeated(6);
}

// Each row's text after 0 to 70 units of padding, so that its groups fall at every place of a
// block, the block's last unit and the one past it included.
void TestAsciiBlocks::asciiBlocksAtEveryOffset() {
    QFETCH(QString, direction);
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    const entrytables::EntryTables tables = entrytables::tablesOf(direction == run::NaTranslateLR, entries);
    for (int pad = 0; pad <= 70; ++pad) {
        for (const bool report : {false, true}) {
            run::RunInput in;
            in.direction = direction;
            in.srcText = QString(pad, u'b') + text;
            in.showLog = report;
            in.visibleProcess = true;
            compareRun(in, tables.standard, tables.additional, "padding " + QByteArray::number(pad));
            if (QTest::currentTestFailed())
                return;
        }
    }
}

QTEST_GUILESS_MAIN(TestAsciiBlocks)
#include "tst_asciiblocks.moc"
