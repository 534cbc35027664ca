#include "DocumentFiles.h"
#include "files/RtfReader.h"
#include "files/RtfWriter.h"
#include "files/TextDocuments.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using files::plainTextToRtf;
using files::rtfPlainText;

class TestRtf : public QObject {
    Q_OBJECT
private slots:
    void ownDocumentReadsBack_data();
    void ownDocumentReadsBack();
    void writerOutput_data();
    void writerOutput();
    void wordProcessorDocuments_data();
    void wordProcessorDocuments();
    void controlWords_data();
    void controlWords();
    void brokenDocuments_data();
    void brokenDocuments();
    void deepNestingIsLinear();
    void mutatedDocumentsDoNotCrash();
    void notRtf_data();
    void notRtf();
    void libreOfficeReadsOurDocument();
};

static QString sample() {
    return QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n");
}

void TestRtf::ownDocumentReadsBack_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");
    QTest::newRow("initial sample, empty result") << sample() << QString();
    QTest::newRow("cyrillic result") << sample()
                                     << QStringLiteral(
                                            "Съешь ещё этих мягких французских булок, да выпей чаю\r\n");
    QTest::newRow("line breaks and empty lines")
        << QStringLiteral("a\r\n\r\n\r\nb") << QStringLiteral("\r\nx\r\n\r\n");
    QTest::newRow("braces, backslashes, tabs")
        << QStringLiteral("{\\rtf1 \\par}\t\\'e0 \\u1041?") << QStringLiteral("}{");
    QTest::newRow("leading and trailing spaces") << QStringLiteral("  a  \r\n b") << QStringLiteral(" ");
    QTest::newRow("digits after a line break") << QStringLiteral("1\r\n2\t3") << QStringLiteral("4");
    QTest::newRow("outside Windows-1251")
        << QStringLiteral("über café ñ € — ½") << QString::fromUcs4(U"漢字 \U0001F600 ǅ \u0301");
    QTest::newRow("both empty") << QString() << QString();
}

void TestRtf::ownDocumentReadsBack() {
    QFETCH(QString, source);
    QFETCH(QString, result);
    const QString text = files::rtfDocumentText(source, result);
    QCOMPARE(text,
             QStringLiteral("Исходный текст:\r\n") + source + QStringLiteral("\r\nПеревод:\r\n") + result);
    const std::optional<QString> read = rtfPlainText(plainTextToRtf(text));
    QVERIFY(read.has_value());
    QCOMPARE(*read, text);
}

void TestRtf::writerOutput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("one paragraph per line") << QStringLiteral("a\r\nb") << QByteArray("a\\par\r\nb\\par\r\n");
    QTest::newRow("lone LF and CR are line breaks")
        << QStringLiteral("a\nb\rc") << QByteArray("a\\par\r\nb\\par\r\nc\\par\r\n");
    QTest::newRow("windows-1251 as \\'hh") << QStringLiteral("Ая№") << QByteArray("\\'c0\\'ff\\'b9\\par\r\n");
    QTest::newRow("others as signed \\uN?")
        << QString::fromUcs4(U"ü\U0001F600") << QByteArray("\\u252?\\u-10179?\\u-8704?\\par\r\n");
    QTest::newRow("escapes") << QStringLiteral("{\\}\t") << QByteArray("\\{\\\\\\}\\tab \\par\r\n");
}

void TestRtf::writerOutput() {
    QFETCH(QString, text);
    QFETCH(QByteArray, body);
    const QByteArray rtf = plainTextToRtf(text);
    const QByteArray head =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 MS Sans "
        "Serif;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs17 ";
    QCOMPARE(rtf, head + body + "}\r\n");
}

void TestRtf::wordProcessorDocuments_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("WordPad, Windows-1251 \\'hh, trailing NUL")
        << "wordpad-cp1251.rtf" << QStringLiteral("Привет, мир!\r\nHello и снова\t№ 5\r\n\r\nАбв");
    QTest::newRow("WordPad on a Western system, Cyrillic font charset")
        << "wordpad-english-system.rtf" << QStringLiteral("Café да naïve");
    QTest::newRow("Word, \\uN with \\uc1 and \\uc2, headers, info, theme")
        << "word-unicode.rtf"
        << QString::fromUcs4(U"Привет, world—你\U0001F600!\r\nВторая\r\nстрока\u00A0ещё");
    QTest::newRow("nested groups, skipped destinations, lists, a table")
        << "nested-destinations-table.rtf"
        << QStringLiteral(
               "Вложенные группы\r\n1.\tПервый\r\n2.\tВторой\r\nа\tb{c}\r\n1\t2\r\nКонец \\ ‘q’ “qq”");
    QTest::newRow("fields: results kept, instructions dropped")
        << "field-hyperlink.rtf" << QStringLiteral("См. сайт и 14.03.2024.");
    QTest::newRow("pictures in hex and \\bin") << "picture.rtf" << QStringLiteral("До  после  конец");
    QTest::newRow("LibreOffice, \\uN with ? fallback, footnote")
        << "libreoffice.rtf" << QStringLiteral("Съешь же … tea\r\nLine two");
}

void TestRtf::wordProcessorDocuments() {
    QFETCH(QString, file);
    QFETCH(QString, text);
    const QString path = qEnvironmentVariable("TAVROLIN_TEST_DATA") + QStringLiteral("/rtf/") + file;
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    const std::optional<QString> read = rtfPlainText(f.readAll());
    QVERIFY(read.has_value());
    QCOMPARE(*read, text);

    const testfiles::Opened opened = testfiles::openDocument(path);
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    QCOMPARE(opened.source, text);
    QVERIFY(!opened.result.has_value());
}

void TestRtf::controlWords_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("final \\par adds nothing, earlier ones do")
        << QByteArray("{\\rtf1 a\\par\\par}") << QStringLiteral("a\r\n");
    QTest::newRow("\\line at the end stays") << QByteArray("{\\rtf1 a\\line}") << QStringLiteral("a\r\n");
    QTest::newRow("backslash newline is \\par") << QByteArray("{\\rtf1 a\\\nb}") << QStringLiteral("a\r\nb");
    QTest::newRow("raw line ends are no text")
        << QByteArray("{\\rtf1 a\r\nb\rc\nd}") << QStringLiteral("abcd");
    QTest::newRow("default code page 1252") << QByteArray("{\\rtf1 caf\\'e9}") << QStringLiteral("café");
    QTest::newRow("\\ansicpg1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'e0\\'E1}")
                                   << QStringLiteral("аб");
    QTest::newRow("double-byte code page with an ASCII trail byte")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'83A\\'82\\'a0}") << QStringLiteral("アあ");
    QTest::newRow("font \\cpg wins over the document")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f1\\cpg1251 X;}}\\f1 \\'e0{\\f0 \\'e0}}")
        << QStringLiteral("аà");
    QTest::newRow("\\uc0 has no fallback")
        << QByteArray("{\\rtf1\\uc0\\u1041\\u1042 x}") << QStringLiteral("БВx");
    QTest::newRow("fallback skip ends at a group end")
        << QByteArray("{\\rtf1\\uc3{\\u1041 a}bc}") << QStringLiteral("Бbc");
    QTest::newRow("\\uc is scoped to its group")
        << QByteArray("{\\rtf1{\\uc2 \\u1041 ab}\\u1042 cd}") << QStringLiteral("БВd");
    QTest::newRow("\\uN above 32767 as written by some")
        << QByteArray("{\\rtf1\\u65535?\\u1041?}") << QString(QChar(0xFFFF)) + QStringLiteral("Б");
    QTest::newRow("control symbols") << QByteArray("{\\rtf1 a\\~b\\-c\\_d\\:e\\|f}")
                                     << QStringLiteral("a\u00A0bc\u2011def");
    QTest::newRow("special characters")
        << QByteArray("{\\rtf1\\emdash\\endash\\bullet\\emspace x}") << QStringLiteral("—–•\u2003x");
    QTest::newRow("hidden text left out")
        << QByteArray("{\\rtf1 a{\\v b}c\\v d\\v0 e}") << QStringLiteral("ace");
    QTest::newRow("\\plain ends hidden text") << QByteArray("{\\rtf1\\v a\\plain b}") << QStringLiteral("b");
    QTest::newRow("unknown \\* destination skipped with nested groups")
        << QByteArray("{\\rtf1 a{\\*\\foo b{c}{\\par}d}e}") << QStringLiteral("ae");
    QTest::newRow("known destination without star skipped")
        << QByteArray("{\\rtf1 a{\\colortbl;\\red1;}{\\info{\\title t}}b}") << QStringLiteral("ab");
    QTest::newRow("\\bin skips binary with braces")
        << QByteArray("{\\rtf1 a{\\pict\\bin4 }}{\\}b}") << QStringLiteral("ab");
    QTest::newRow("\\bin outside a picture") << QByteArray("{\\rtf1 a\\bin3 xyzb}") << QStringLiteral("ab");
    QTest::newRow("text after the document ends") << QByteArray("{\\rtf1 a}b{c}") << QStringLiteral("a");
    QTest::newRow("\\'00 and \\u0 left out") << QByteArray("{\\rtf1 a\\'00\\u0?b}") << QStringLiteral("ab");
    QTest::newRow("negative \\ucN") << QByteArray("{\\rtf1\\uc-5\\u1041 x}") << QStringLiteral("Бx");
    QTest::newRow("long control word")
        << QByteArray("{\\rtf1 a\\" + QByteArray(10000, 'x') + " b}") << QStringLiteral("ab");
    QTest::newRow("\\urtf") << QByteArray("{\\urtf1 a}") << QStringLiteral("a");
}

void TestRtf::controlWords() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const std::optional<QString> read = rtfPlainText(rtf);
    QVERIFY(read.has_value());
    QCOMPARE(*read, text);
}

void TestRtf::brokenDocuments_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing closing braces") << QByteArray("{\\rtf1 {a{b\\par c") << QStringLiteral("ab\r\nc");
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}}") << QStringLiteral("a");
    QTest::newRow("cut after a backslash") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a");
    QTest::newRow("cut inside \\'hh") << QByteArray("{\\rtf1 a\\'") << QStringLiteral("a");
    QTest::newRow("cut inside a number") << QByteArray("{\\rtf1 a\\u6") << QStringLiteral("a\x06");
    QTest::newRow("line ends only from \\par and \\line")
        << QByteArray("{\\rtf1 a\\u10?\\'0d\\u13?b}") << QStringLiteral("ab");
    QTest::newRow("\\'h with one digit") << QByteArray("{\\rtf1 \\'4z}") << QStringLiteral("\x04z");
    QTest::newRow("\\'zz not hex") << QByteArray("{\\rtf1 \\'zz}") << QStringLiteral("zz");
    QTest::newRow("\\bin beyond the end") << QByteArray("{\\rtf1 a\\bin99999 xyz}") << QStringLiteral("a");
    QTest::newRow("\\bin with a huge number")
        << QByteArray("{\\rtf1 a\\bin99999999999999999999999 xyz}") << QStringLiteral("a");
    QTest::newRow("\\bin negative") << QByteArray("{\\rtf1 a\\bin-5 b}") << QStringLiteral("ab");
    QTest::newRow("huge \\uN") << QByteArray("{\\rtf1 \\u99999999999999999999?x}")
                               << QChar(0xFFFF) + QStringLiteral("x");
    QTest::newRow("huge \\ucN skips to the group end")
        << QByteArray("{\\rtf1{\\uc99999999999\\u1041 abc}d}") << QStringLiteral("Бd");
    QTest::newRow("huge \\ansicpg falls back")
        << QByteArray("{\\rtf1\\ansicpg99999999999 \\'e9}") << QStringLiteral("é");
    QTest::newRow("star outside a group start") << QByteArray("{\\rtf1 a\\*b}") << QStringLiteral("a");
}

void TestRtf::brokenDocuments() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const std::optional<QString> read = rtfPlainText(rtf);
    QVERIFY(read.has_value());
    QCOMPARE(*read, text);
}

void TestRtf::deepNestingIsLinear() {
    const int levels = 100'000;
    const QByteArray deep = "{\\rtf1 a" + QByteArray(levels, '{') + "\\'e9" + QByteArray(levels, '}') + "b}";
    QCOMPARE(rtfPlainText(deep).value_or(QString()), QStringLiteral("aéb"));

    // Far deeper than any document, unclosed, and cut at every length of our own document:
    // all must end without a crash (a reader quadratic in the depth would run into the test's
    // time-out; bench_badinput measures the cost).
    const QByteArray bomb = "{\\rtf1 " + QByteArray(4'000'000, '{') + "x";
    QVERIFY(rtfPlainText(bomb).has_value());
    const QByteArray own = plainTextToRtf(files::rtfDocumentText(sample(), QStringLiteral("Съешь\r\nещё")));
    for (qsizetype n = 0; n <= own.size(); ++n)
        (void)rtfPlainText(own.first(n));
}

void TestRtf::mutatedDocumentsDoNotCrash() {
    const QDir data(qEnvironmentVariable("TAVROLIN_TEST_DATA") + QStringLiteral("/rtf"));
    const QStringList files = data.entryList({QStringLiteral("*.rtf")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    QRandomGenerator random(20240314);
    static constexpr char interesting[] = "{}\\'*0123456789-abinucpar ";
    for (const QString& name : files) {
        QFile f(data.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = original;
            const int edits = 1 + random.bounded(8);
            for (int e = 0; e < edits; ++e) {
                const qsizetype at = random.bounded(static_cast<int>(bytes.size()));
                const char c = random.bounded(2) ? interesting[random.bounded(int(sizeof interesting - 1))]
                                                 : static_cast<char>(random.bounded(256));
                switch (random.bounded(3)) {
                case 0:
                    bytes[at] = c;
                    break;
                case 1:
                    bytes.insert(at, c);
                    break;
                default:
                    bytes.remove(at, 1 + random.bounded(16));
                    break;
                }
            }
            (void)rtfPlainText(bytes);
        }
    }
}

void TestRtf::notRtf_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Исходный текст:\r\n");
    QTest::newRow("leading space") << QByteArray(" {\\rtf1 a}");
    QTest::newRow("brace only") << QByteArray("{");
    QTest::newRow("binary") << QByteArray("\x7F"
                                          "ELF\0\0\0",
                                          7);
}

void TestRtf::notRtf() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!rtfPlainText(bytes).has_value());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.rtf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const testfiles::Opened opened = testfiles::openDocument(path);
    QVERIFY(!opened.ok());
    QVERIFY(opened.source.isEmpty());
    QVERIFY(!opened.result.has_value());
}

void TestRtf::libreOfficeReadsOurDocument() {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: the check of our RTF by another reader is skipped");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tavrolin.rtf"));
    const QString source = QStringLiteral("Sjesh' eschjo\r\n{\\par} \\'e0 – ü\r\n");
    const QString result = QString::fromUcs4(U"Съешь ещё\r\nэтих ½ \U0001F600");
    QCOMPARE(testfiles::saveDocument(path, 2, source, result), QString());
    QProcess office;
    office.start(soffice,
                 {QStringLiteral("-env:UserInstallation=") +
                      QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), dir.path(), path});
    QVERIFY(office.waitForFinished(180'000));
    QFile converted(dir.filePath(QStringLiteral("Tavrolin.txt")));
    QVERIFY2(converted.open(QIODevice::ReadOnly), office.readAllStandardError().constData());
    QString text = QString::fromUtf8(converted.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(u'\n'))
        text.chop(1);
    QString expected = files::rtfDocumentText(source, result);
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestRtf)
#include "tst_rtf.moc"
