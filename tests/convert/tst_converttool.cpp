/*
 * Runs the convert tool in-process through cli::runConvertTool, with byte buffers in place of the
 * standard streams, and checks the exit status, the converted bytes and the messages. The tests go
 * through the local convert helper, which packs the three results into an Outcome. The _data slots
 * supply the rows, and the slot of the same name without _data runs once for each. A new
 * TempSettings object is held around each row, and the files written lie in temporary folders that
 * go with the test.
 */
#include "TempSettings.h"

#include "ConvertTool.h"
#include "files/RtfReader.h"
#include "files/TextDocuments.h"
#include "files/TranslationText.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"
#include "text/TextEncoding.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The input is copied because QBuffer needs a non-const array. The two output buffers write
// straight into the fields of the Outcome, so nothing has to be copied back after the run.
Outcome convert(const QStringList& args, const QByteArray& input = {}) {
    QByteArray inBytes = input;
    QBuffer in(&inBytes);
    in.open(QIODevice::ReadOnly);
    Outcome o;
    QBuffer out(&o.out);
    QBuffer err(&o.err);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    o.status = cli::runConvertTool(args, in, out, err);
    return o;
}

} // namespace

class TestConvertTool : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before each data row and cleanup after it, so no two rows share a
    // TempSettings object; usesTheStoredTable writes its settings while one is alive.
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void convertsStandardInput_data();
    void convertsStandardInput();
    void readsAFileAndWritesTheReport();
    void usesTheStoredTable();
    void readsFilesByExtension_data();
    void readsFilesByExtension();
    void convertsByATableOfTheSymbolsFile_data();
    void convertsByATableOfTheSymbolsFile();
    void savesAsSaveAsDoes_data();
    void savesAsSaveAsDoes();
    void badArguments_data();
    void badArguments();
    void survivesAnyBytes();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void TestConvertTool::convertsStandardInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("sample, Latin to Cyrillic by default")
        << QStringList() << QByteArray("S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n")
        << QStringLiteral("Съешь ещё етих мягких французских булок, да выпей чаю\r\n").toUtf8();
    QTest::newRow("line ends kept as they stand")
        << QStringList() << QByteArray("a\nb\r\nc\r") << QStringLiteral("а\nб\r\nц\r").toUtf8();
    QTest::newRow("UTF-8 Cyrillic to Latin")
        << QStringList{QStringLiteral("--direction"), QStringLiteral("rl")}
        << QStringLiteral("Щука ёж").toUtf8() << QByteArray("SCHuka jozh");
    // No option names the encoding, so the tool has to tell it from the bytes: П and р are CF F0
    // in Windows-1251, and F0 cannot continue a UTF-8 sequence begun by CF.
    QTest::newRow("Windows-1251 input") << QStringList{QStringLiteral("--direction"), QStringLiteral("rl")}
                                        << text::encodeWindows1251(u"Привет") << QByteArray("Privet");
    QTest::newRow("empty input gives empty output") << QStringList() << QByteArray() << QByteArray();
}

void TestConvertTool::convertsStandardInput() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const Outcome o = convert(args, input);
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, output);
}

void TestConvertTool::readsAFileAndWritesTheReport() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.txt"));
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Sch 1");
    f.close();
    const Outcome o = convert({QStringLiteral("--report"), report, source});
    QCOMPARE(o.status, 0);
    QCOMPARE(QString::fromUtf8(o.out), QStringLiteral("Щ 1"));
    QFile r(report);
    QVERIFY(r.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(r.readAll());
    // The three letters Sch match as one key and take one log line, and the space gets its own.
    // The line break that opens the pattern makes sure that Sch stands at the start of a line.
    QVERIFY2(text.contains(QStringLiteral("\r\nSch = Щ      -  OK\r\nПробел - далее\r\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Окончание: ")));
    // "Sch 1" has 5 characters and "Щ 1" has 3. The time that follows varies, so only the start is
    // compared.
    QVERIFY2(
        QString::fromUtf8(o.err).startsWith(QStringLiteral("Завершено. Исх. симв: 5, кон. символов: 3 за ")),
        o.err.constData());
}

// The default table is stored first and one entry is then overridden, so the order of the two
// calls matters. The same ц then gives ts from the stored table and c with --default-table, which
// shows that the option passes the stored entry by.
void TestConvertTool::usesTheStoredTable() {
    tables::SaveDefaultStandardTable();
    settings::SaveRegString(settings::Company, settings::SectionSymbols, QStringLiteral("ц"),
                            QStringLiteral("ts"));
    QCOMPARE(convert({QStringLiteral("--direction"), QStringLiteral("rl")}, QStringLiteral("ц").toUtf8()).out,
             QByteArray("ts"));
    QCOMPARE(convert({QStringLiteral("--direction"), QStringLiteral("rl"), QStringLiteral("--default-table")},
                     QStringLiteral("ц").toUtf8())
                 .out,
             QByteArray("c"));
}

void TestConvertTool::readsFilesByExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("output");
    // Only the source part is converted: Sch and ja give Щ and я, and "old result" leaves no
    // trace. The spelling Txt shows that the case of the extension does not matter.
    QTest::newRow("saved translation: its source part")
        << "letter.Txt" << files::translationTextBytes(u"Sch\r\nja", u"old result") << "Щ\r\nя";
    QTest::newRow("RTF: its plain text")
        << "letter.RTF" << QByteArray("{\\rtf1\\ansi ja\\par ju}") << "я\r\nю";
    QTest::newRow("any other file: its text as it stands") << "letter.dat" << QByteArray("ja\nju") << "я\nю";
    // The extension alone does not decide: without the headings of a saved translation the bytes
    // are converted whole, like those of the .dat row.
    QTest::newRow(".txt without the headings: its text as it stands")
        << "plain.txt" << QByteArray("ja\nju") << "я\nю";
}

void TestConvertTool::readsFilesByExtension() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, output);
    QTemporaryDir dir;
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const Outcome o = convert({f.fileName()});
    QCOMPARE(o.status, 0);
    QCOMPARE(QString::fromUtf8(o.out), output);
}

void TestConvertTool::convertsByATableOfTheSymbolsFile_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");
    // At the first letter both sh and shch match; the longer one gives щ, and the s left over
    // gives с. Taking sh first would give ш and leave chs.
    QTest::newRow("longest key first") << "Alpha"
                                       << "shchs"
                                       << "щс";
    QTest::newRow("unmatched passes") << "Alpha"
                                      << "sha"
                                      << "шa";
    // The "<-" after the table name swaps keys and values, so щ gives shch and ш gives sh.
    QTest::newRow("reverse entry") << "Alpha <-"
                                   << "щш"
                                   << "shchsh";
    QTest::newRow("only the named table") << "Beta"
                                          << "sh"
                                          << "zh";
    QTest::newRow("later tables unused") << "Alpha"
                                         << "z"
                                         << "z";
    QTest::newRow("keys are case-sensitive") << "Alpha"
                                             << "Sh"
                                             << "Sh";
}

void TestConvertTool::convertsByATableOfTheSymbolsFile() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, output);
    QTemporaryDir dir;
    QFile symbols(dir.filePath(QStringLiteral("Symbols.ini")));
    QVERIFY(symbols.open(QIODevice::WriteOnly));
    // An LNG line opens a table, and a Tr line holds a key and its value. Here sh stands before
    // shch, so taking the first match in file order would fail the "longest key first" row.
    symbols.write(QStringLiteral("LNG Alpha\r\nTrsh=ш\r\nTrs=с\r\nTrshch=щ\r\nLNG Beta\r\nTrs=z\r\nTrz=з\r\n")
                      .toUtf8());
    symbols.close();
    // With --symbols, the value of --direction can name a table in that file instead of lr or rl.
    const Outcome o =
        convert({QStringLiteral("--symbols"), symbols.fileName(), QStringLiteral("--direction"), entry},
                text.toUtf8());
    QCOMPARE(o.status, 0);
    QCOMPARE(QString::fromUtf8(o.out), output);
}

void TestConvertTool::savesAsSaveAsDoes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("text layout") << "out.txt" << false;
    QTest::newRow("no extension: text layout") << "out" << false;
    QTest::newRow("RTF in any letter case") << "out.Rtf" << true;
}

void TestConvertTool::savesAsSaveAsDoes() {
    QFETCH(QString, name);
    QFETCH(bool, rtf);
    QTemporaryDir dir;
    const QString out = dir.filePath(name);
    QCOMPARE(convert({QStringLiteral("--save"), out}, "ja\r\n").status, 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    if (rtf) {
        QVERIFY(bytes.startsWith("{\\rtf1"));
        // RTF is compared by its extracted text, not by its bytes. A missing result becomes an
        // empty string, so the comparison reports it instead of an empty optional being read.
        QCOMPARE(files::rtfPlainText(bytes).value_or(QString()), files::rtfDocumentText(u"ja\r\n", u"я\r\n"));
    } else {
        QCOMPARE(bytes, files::translationTextBytes(u"ja\r\n", u"я\r\n"));
    }
}

void TestConvertTool::badArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")};
    QTest::newRow("direction without value") << QStringList{QStringLiteral("--direction")};
    QTest::newRow("table entry without a symbols file")
        << QStringList{QStringLiteral("--direction"), QStringLiteral("Alpha")};
    QTest::newRow("missing input file") << QStringList{QStringLiteral("/nonexistent/letter.txt")};
    QTest::newRow("two input files") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("save without a name") << QStringList{QStringLiteral("--save")};
    QTest::newRow("save into a missing folder")
        << QStringList{QStringLiteral("--save"), QStringLiteral("/nonexistent/out.txt")};
}

// Each row must end with status 2, no converted text and exactly one error line with the program's
// prefix. The input abc is convertible, so the failure has to come from the arguments.
void TestConvertTool::badArguments() {
    QFETCH(QStringList, args);
    const Outcome o = convert(args, "abc");
    QCOMPARE(o.status, 2);
    QVERIFY(o.out.isEmpty());
    QCOMPARE(o.err.count('\n'), 1);
    QVERIFY(o.err.startsWith("tavrolin-convert: "));
}

// The fixed seed gives the same 200 arrays on every run, so a failure can be repeated. Lengths run
// from 0 to 63 bytes. Only the status is checked, once for each direction, as random bytes have no
// expected text.
void TestConvertTool::survivesAnyBytes() {
    QRandomGenerator rng(7);
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(int(rng.bounded(64)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(rng.bounded(256));
        for (const char* d : {"lr", "rl"})
            QCOMPARE(convert({QStringLiteral("--direction"), QString::fromLatin1(d)}, bytes).status, 0);
    }
}

QTEST_GUILESS_MAIN(TestConvertTool)
#include "tst_converttool.moc"
