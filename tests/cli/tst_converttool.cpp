#include "ConvertInProcess.h"
#include "TempSettings.h"

#include "ConvertTool.h"
#include "NativeNames.h"
#include "files/RtfReader.h"
#include "files/TextDocuments.h"
#include "files/TranslationText.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"
#include "text/TextDecoding.h"
#include "text/Windows1251.h"

#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using convertinprocess::convert;
using convertinprocess::Outcome;
using testfiles::readFile;
using testfiles::writeFile;

/// An output with room for a number of bytes, then full, as a disk is.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        const qint64 taken = std::min(m_room, size);
        m_room -= taken;
        if (taken == 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return taken;
    }

private:
    qint64 m_room;
};

} // namespace

class TestConvertTool : public QObject {
    Q_OBJECT
private slots:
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
    void nativeNamesComeBackWhole_data();
    void nativeNamesComeBackWhole();
    void unreadableInputsAreSkipped_data();
    void unreadableInputsAreSkipped();
    void survivesAnyBytes();
    void helpAndVersion_data();
    void helpAndVersion();
    void listsDirections_data();
    void listsDirections();
    void joinsSeveralInputs();
    void forcedAndReportedEncodings_data();
    void forcedAndReportedEncodings();
    void failedWritesAreReported_data();
    void failedWritesAreReported();
    void capitalsByWord_data();
    void capitalsByWord();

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
    const Outcome o = convert({QStringLiteral("--verbose"), QStringLiteral("--report"), report, source});
    QCOMPARE(o.status, 0);
    QCOMPARE(QString::fromUtf8(o.out), QStringLiteral("Щ 1"));
    QFile r(report);
    QVERIFY(r.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(r.readAll());
    QVERIFY2(text.contains(QStringLiteral("\r\nSch = Щ      -  OK\r\nПробел - далее\r\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Окончание: ")));
    QVERIFY2(
        QString::fromUtf8(o.err).contains(QStringLiteral("\nЗавершено. Исх. симв: 5, кон. символов: 3 за ")),
        o.err.constData());
    // Without --verbose nothing but errors goes to standard error.
    const Outcome quiet = convert({QStringLiteral("--report"), report, source});
    QCOMPARE(quiet.status, 0);
    QCOMPARE(quiet.out, o.out);
    QVERIFY2(quiet.err.isEmpty(), quiet.err.constData());
}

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
    QTest::newRow("saved translation: its source part")
        << "letter.Txt" << files::translationTextBytes(u"Sch\r\nja", u"old result") << "Щ\r\nя";
    QTest::newRow("RTF: its plain text")
        << "letter.RTF" << QByteArray("{\\rtf1\\ansi ja\\par ju}") << "я\r\nю";
    QTest::newRow("any other file: its text as it stands") << "letter.dat" << QByteArray("ja\nju") << "я\nю";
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
    QTest::newRow("longest key first") << "Alpha"
                                       << "shchs"
                                       << "щс";
    QTest::newRow("unmatched passes") << "Alpha"
                                      << "sha"
                                      << "шa";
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
    symbols.write(QStringLiteral("LNG Alpha\r\nTrsh=ш\r\nTrs=с\r\nTrshch=щ\r\nLNG Beta\r\nTrs=z\r\nTrz=з\r\n")
                      .toUtf8());
    symbols.close();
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
        QCOMPARE(files::rtfPlainText(bytes).value_or(QString()), files::rtfDocumentText(u"ja\r\n", u"я\r\n"));
    } else {
        QCOMPARE(bytes, files::translationTextBytes(u"ja\r\n", u"я\r\n"));
    }
}

void TestConvertTool::badArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("usage"); ///< a usage error, after which the help is pointed to
    const QString symbols = QStringLiteral("@symbols");
    // As getopt_long words them.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")}
                                    << "unrecognized option '--bogus'" << true;
    QTest::newRow("unknown short option")
        << QStringList{QStringLiteral("-x")} << "invalid option -- 'x'" << true;
    QTest::newRow("unknown short option among known ones")
        << QStringList{QStringLiteral("-tlx")} << "invalid option -- 'x'" << true;
    QTest::newRow("direction without value")
        << QStringList{QStringLiteral("--direction")} << "option '--direction' requires an argument" << true;
    QTest::newRow("short direction without value")
        << QStringList{QStringLiteral("-d")} << "option requires an argument -- 'd'" << true;
    QTest::newRow("a value for an option without one")
        << QStringList{QStringLiteral("--verbose=yes")} << "option '--verbose' doesn't allow an argument"
        << true;
    QTest::newRow("an ambiguous start of an option")
        << QStringList{QStringLiteral("--ver")}
        << "option '--ver' is ambiguous; possibilities: '--version' '--verbose'" << true;
    QTest::newRow("table entry without a symbols file")
        << QStringList{QStringLiteral("--direction"), QStringLiteral("Alpha")} << "needs --symbols" << true;
    QTest::newRow("direction that is no entry of the symbols file")
        << QStringList{QStringLiteral("-s"), symbols, QStringLiteral("--direction=Nope")}
        << "neither lr, rl nor an entry of" << true;
    QTest::newRow("a number past the list")
        << QStringList{QStringLiteral("-s"), symbols, QStringLiteral("-d5")}
        << "the direction 5 is not a number of --list-directions (1 to 4)" << true;
    QTest::newRow("number nought") << QStringList{QStringLiteral("-s"), symbols, QStringLiteral("-d0")}
                                   << "not a number of --list-directions" << true;
    QTest::newRow("missing symbols file")
        << QStringList{QStringLiteral("--symbols"), QStringLiteral("/nonexistent/Symbols.ini"),
                       QStringLiteral("-d"), QStringLiteral("T")}
        << "cannot read the symbols file /nonexistent/Symbols.ini: No such file or directory" << false;
    QTest::newRow("symbols file is a folder")
        << QStringList{QStringLiteral("--symbols"), QStringLiteral("@dir")} << "Is a directory" << false;
    QTest::newRow("symbols file is a device")
        << QStringList{QStringLiteral("--symbols"), QStringLiteral("/dev/zero")} << "not a regular file"
        << false;
    QTest::newRow("list of a missing symbols file")
        << QStringList{QStringLiteral("-l"), QStringLiteral("-s"), QStringLiteral("/nonexistent/Symbols.ini")}
        << "No such file or directory" << false;
    QTest::newRow("save without a name")
        << QStringList{QStringLiteral("--save")} << "option '--save' requires an argument" << true;
    QTest::newRow("save with an empty name")
        << QStringList{QStringLiteral("--save=")} << "empty file name" << true;
    QTest::newRow("save into a missing folder")
        << QStringList{QStringLiteral("--save"), QStringLiteral("/nonexistent/out.txt")}
        << "/nonexistent/out.txt" << false;
    QTest::newRow("report into a missing folder")
        << QStringList{QStringLiteral("-r"), QStringLiteral("/nonexistent/report.txt")}
        << "/nonexistent/report.txt" << false;
    QTest::newRow("unknown encoding") << QStringList{QStringLiteral("-e"), QStringLiteral("no-such-encoding")}
                                      << "unknown encoding no-such-encoding" << true;
}

void TestConvertTool::badArguments() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QFETCH(bool, usage);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir")));
    const QString symbols = dir.filePath(QStringLiteral("Symbols.ini"));
    QVERIFY(writeFile(symbols, "LNG T\r\nTra=b\r\n"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("nul")), QByteArray("ab\0c\n", 5)));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("fake.rtf")), "just text"));
    for (QString& a : args) {
        if (a == u"@symbols")
            a = symbols;
        else if (a.startsWith(u'@'))
            a = dir.filePath(a.mid(1));
    }
    const Outcome o = convert(args, "abc");
    QCOMPARE(o.status, 2);
    QVERIFY(o.out.isEmpty());
    const QList<QByteArray> lines = o.err.split('\n');
    QCOMPARE(lines.size(), usage ? 3 : 2);
    QVERIFY2(lines[0].startsWith("tavrolin-convert: "), o.err.constData());
    QVERIFY2(QString::fromUtf8(lines[0]).contains(says.replace(u'@', dir.path() + u'/')), o.err.constData());
    if (usage)
        QCOMPARE(lines[1], QByteArray("Try 'tavrolin-convert --help' for more information."));
}

void TestConvertTool::nativeNamesComeBackWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ASCII") << QByteArray("letter.lat") << true;
    QTest::newRow("UTF-8 Cyrillic and an emoji") << QStringLiteral("письмо 😀.txt").toUtf8() << true;
    QTest::newRow("Windows-1251") << QByteArray("\xef\xe8\xf1\xfc\xec\xee.txt") << false;
    QTest::newRow("a letter cut at the end") << QByteArray("a\xd0") << false;
    QTest::newRow("a stray continuation byte") << QByteArray("\x80x") << false;
    QTest::newRow("an encoded surrogate") << QByteArray("\xed\xb2\x80") << false;
    QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("invalid after a four-byte letter") << QByteArray("\xf0\x9f\x98\x80\xff") << false;
}

void TestConvertTool::nativeNamesComeBackWhole() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    const QString name = cli::fromNativeName(bytes);
    QCOMPARE(cli::toNativeName(name), bytes);
    QCOMPARE(cli::hasInvalidBytes(name), !valid);
    if (valid)
        QCOMPARE(name, QString::fromUtf8(bytes));
}

void TestConvertTool::unreadableInputsAreSkipped_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing") << "/nonexistent/letter.txt"
                             << "cannot read /nonexistent/letter.txt: No such file or directory";
    QTest::newRow("missing .txt") << "@missing.txt"
                                  << "cannot read @missing.txt: No such file or directory";
    QTest::newRow("a folder") << "@dir"
                              << "cannot read @dir: Is a directory";
    QTest::newRow("an endless device")
        << "/dev/zero"
        << "cannot read /dev/zero: not a regular file (give - to read standard input)";
    QTest::newRow("holding NUL") << "@nul"
                                 << "@nul is not a text file: it holds NUL characters";
    QTest::newRow("an RTF that is no RTF") << "@fake.rtf"
                                           << "@fake.rtf is not an RTF document";
}

void TestConvertTool::unreadableInputsAreSkipped() {
    // As `cat` goes on: the input is said and skipped, the others are converted, status 1.
    QFETCH(QString, input);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("nul")), QByteArray("ab\0c\n", 5)));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("fake.rtf")), "just text"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a")), "ja\n"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.txt")), "ju\n"));
    const QString at = dir.path() + u'/';
    input.replace(u'@', at);
    says.replace(u'@', at);
    const QString report = dir.filePath(QStringLiteral("report"));
    const Outcome o = convert({QStringLiteral("-t"), QStringLiteral("-r"), report, at + u'a', input,
                               QStringLiteral("-"), at + QStringLiteral("b.txt")},
                              "sch\n");
    QCOMPARE(o.status, 1);
    QCOMPARE(QString::fromUtf8(o.out), QStringLiteral("я\nщ\nю\n"));
    QCOMPARE(QString::fromUtf8(o.err), QStringLiteral("tavrolin-convert: ") + says + u'\n');
    QCOMPARE(readFile(report).count("Окончание: "), 3);
}

void TestConvertTool::survivesAnyBytes() {
    QRandomGenerator rng(7);
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(int(rng.bounded(64)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(rng.bounded(256));
        // Said and skipped (status 1) when its text holds NUL, converted otherwise.
        const int expected = text::decodeText(bytes).contains(QChar(u'\0')) ? 1 : 0;
        for (const char* d : {"lr", "rl"})
            QCOMPARE(convert({QStringLiteral("--direction"), QString::fromLatin1(d)}, bytes).status,
                     expected);
    }
}

void TestConvertTool::helpAndVersion_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("output");
    QTest::newRow("--help") << "--help"
                            << "Usage: tavrolin-convert [options] [FILE...]\n";
    QTest::newRow("-h") << "-h"
                        << "Usage: tavrolin-convert [options] [FILE...]\n";
    QTest::newRow("--version") << "--version"
                               << "tavrolin-convert (Tavrolin) " TAVROLIN_VERSION "\n"
                                  "Copyright (C) 2026 Kestrovar soft\n"
                                  "License GPLv2+: GNU GPL version 2 or later "
                                  "<https://gnu.org/licenses/old-licenses/gpl-2.0.html>.\n"
                                  "This is free software: you are free to change and redistribute it.\n"
                                  "There is NO WARRANTY, to the extent permitted by law.\n";
    QTest::newRow("an unambiguous start of --version")
        << "--vers"
        << "tavrolin-convert (Tavrolin) " TAVROLIN_VERSION "\n";
    QTest::newRow("help wins over a bad direction") << "-h"
                                                    << "Usage: ";
}

void TestConvertTool::helpAndVersion() {
    QFETCH(QString, option);
    QFETCH(QString, output);
    const Outcome o = convert({option, QStringLiteral("-d"), QStringLiteral("Nope")}, "ja");
    QCOMPARE(o.status, 0);
    QVERIFY2(QString::fromUtf8(o.out).startsWith(output), o.out.constData());
    if (option == u"--version")
        QCOMPARE(QString::fromUtf8(o.out), output);
    QVERIFY(o.err.isEmpty());
    if (option.contains(u'h'))
        for (const char* each : {"--direction", "-d,", "--default-table", "-t,", "--symbols", "-s,",
                                 "--report", "-r,", "--save", "-o,", "--list-directions", "-l,", "--encoding",
                                 "-e,", "-v, --verbose", "--help", "  --version"})
            QVERIFY2(o.out.contains(each), each);
}

void TestConvertTool::listsDirections_data() {
    QTest::addColumn<bool>("withSymbols");
    QTest::addColumn<QString>("output");
    QTest::newRow("the standard two alone")
        << false << "1\tЛатиница - Русский\tLatinica - Russkij\n2\tРусский - Латиница\tRusskij - Latinica\n";
    QTest::newRow("two per table of the file, in file order")
        << true
        << "1\tЛатиница - Русский\tLatinica - Russkij\n2\tРусский - Латиница\tRusskij - "
           "Latinica\n3\tБета\tBeta\n4\tБета <-\tBeta <-\n5\tAlpha\tAlpha\n6\tAlpha <-\tAlpha <-\n";
}

void TestConvertTool::listsDirections() {
    QFETCH(bool, withSymbols);
    QFETCH(QString, output);
    QTemporaryDir dir;
    const QString symbols = dir.filePath(QStringLiteral("Symbols.ini"));
    QVERIFY(writeFile(symbols, "LNG Бета\r\nTra=b\r\nLNG Alpha\r\n"));
    QStringList args{QStringLiteral("--list-directions")};
    if (withSymbols)
        args << QStringLiteral("--symbols=") + symbols;
    const Outcome o = convert(args, "ignored");
    QCOMPARE(o.status, 0);
    QCOMPARE(QString::fromUtf8(o.out), output);
    // Each line names one direction three ways, and the program takes each of them, the Latin
    // name in any case.
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        const QStringList rest = args.mid(1);
        const Outcome byEntry = convert(QStringList(rest) << QStringLiteral("-d") << fields[1], "ja");
        QCOMPARE(byEntry.status, 0);
        for (const QString& name : {fields[0], fields[2], fields[2].toUpper(), fields[2].toLower()}) {
            const Outcome other = convert(QStringList(rest) << QStringLiteral("-d") << name, "ja");
            QCOMPARE(other.status, 0);
            QCOMPARE(other.out, byEntry.out);
        }
    }
}

void TestConvertTool::joinsSeveralInputs() {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    const QString b = dir.filePath(QStringLiteral("b.dat"));
    const QString empty = dir.filePath(QStringLiteral("empty.dat"));
    QVERIFY(writeFile(a, "ja\n"));
    QVERIFY(writeFile(b, "ju"));
    QVERIFY(writeFile(empty, ""));
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    const Outcome o =
        convert({QStringLiteral("--verbose"), a, QStringLiteral("-"), empty, b, QStringLiteral("-o"), saved},
                "sch\r\n");
    QCOMPARE(o.status, 0);
    QCOMPARE(QString::fromUtf8(o.out), QStringLiteral("я\nщ\r\nю"));
    QCOMPARE(readFile(saved), files::translationTextBytes(u"ja\nsch\r\nju", u"я\nщ\r\nю"));
    // One status line per converted input, and the empty one said so.
    QCOMPARE(o.err.count("Завершено."), 3);
    QCOMPARE(o.err.count("Нет текста для перевода..."), 1);
}

void TestConvertTool::forcedAndReportedEncodings_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("verbose");
    QStringEncoder koi8("KOI8-R");
    const QByteArray koi8Bytes = koi8.encode(u"Привет");
    QTest::newRow("detected UTF-8") << QStringList() << QStringLiteral("ж").toUtf8() << "ж"
                                    << "tavrolin-convert: standard input: UTF-8";
    QTest::newRow("detected windows-1251") << QStringList() << text::encodeWindows1251(u"ж") << "ж"
                                           << "tavrolin-convert: standard input: windows-1251";
    QTest::newRow("detected UTF-16LE") << QStringList() << QByteArray("\xFF\xFEj\0a\0", 6) << "я"
                                       << "tavrolin-convert: standard input: UTF-16LE";
    QTest::newRow("KOI8-R forced") << QStringList{QStringLiteral("--encoding=KOI8-R"), QStringLiteral("-drl")}
                                   << koi8Bytes << "Privet"
                                   << "tavrolin-convert: standard input: KOI8-R";
    QTest::newRow("UTF-16LE forced, no byte-order mark")
        << QStringList{QStringLiteral("-e"), QStringLiteral("UTF-16LE")} << QByteArray("j\0a\0", 4) << "я"
        << "UTF-16LE";
}

void TestConvertTool::forcedAndReportedEncodings() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, output);
    QFETCH(QString, verbose);
    const Outcome o =
        convert(QStringList(args) << QStringLiteral("--verbose") << QStringLiteral("-t"), input);
    QCOMPARE(o.status, 0);
    QCOMPARE(QString::fromUtf8(o.out), output);
    QVERIFY2(QString::fromUtf8(o.err.split('\n').value(0)).endsWith(verbose), o.err.constData());
}

void TestConvertTool::failedWritesAreReported_data() {
    QTest::addColumn<qint64>("room");
    QTest::newRow("no room at all") << qint64(0);
    QTest::newRow("room for part of the result") << qint64(1000);
}

void TestConvertTool::failedWritesAreReported() {
    QFETCH(qint64, room);
    QByteArray inBytes = QByteArray("ja ").repeated(100'000);
    QBuffer in(&inBytes);
    in.open(QIODevice::ReadOnly);
    FullDevice out(room);
    QByteArray errBytes;
    QBuffer err(&errBytes);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(cli::runConvertTool({QStringLiteral("-t")}, in, out, err), 2);
    QVERIFY2(errBytes.contains("tavrolin-convert: cannot write standard output: No space left on device\n"),
             errBytes.constData());
}

void TestConvertTool::capitalsByWord_data() {
    QTest::addColumn<QString>("fileName"); // empty: standard input
    QTest::newRow("streamed from standard input") << QString();
    QTest::newRow("a .txt file read whole") << QStringLiteral("letter.txt");
}

void TestConvertTool::capitalsByWord() {
    QFETCH(QString, fileName);
    const QByteArray text = QStringLiteral("Жук ЖУК Щ. Иванов\n").toUtf8();
    QStringList args{QStringLiteral("-t"), QStringLiteral("-d"), QStringLiteral("rl")};
    QByteArray input = text;
    QTemporaryDir dir;
    if (!fileName.isEmpty()) {
        QFile f(dir.filePath(fileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        args << f.fileName();
        input.clear();
    }
    QCOMPARE(convert(args, input).out, QByteArray("ZHuk ZHUK SCH. Ivanov\n"));
    const Outcome o = convert(QStringList{QStringLiteral("--word-capitals")} + args, input);
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, QByteArray("Zhuk ZHUK Sch. Ivanov\n"));
}

QTEST_GUILESS_MAIN(TestConvertTool)
#include "tst_converttool.moc"
