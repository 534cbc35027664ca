// The command line of the real tavrolin-convert, row by row: every option in its long, short
// and --opt=value forms, several inputs, and the exit status with its lines on standard error.
#include "ConvertProcess.h"
#include "TestFiles.h"

#include "files/TranslationText.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testfiles::readFile;
using testfiles::writeFile;

const QByteArray tryHelp = "Try 'tavrolin-convert --help' for more information.\n";

/// The text after the last ": " of the first line: the system's reason.
QString reasonIn(const QByteArray& err) {
    const QString line = QString::fromUtf8(err).section(u'\n', 0, 0);
    return line.mid(line.lastIndexOf(QStringLiteral(": ")) + 2);
}

/// A folder holding the locale `name` made by localedef (the locales package), or empty when
/// it cannot be made: the test needs no locale installed system-wide, only glibc's sources.
QString madeLocale(const QString& name) {
    static QTemporaryDir folder;
    if (QFileInfo::exists(folder.filePath(name)))
        return folder.path();
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), name.section(u'.', 0, 0), QStringLiteral("-f"),
                     name.section(u'.', 1), folder.filePath(name)});
    if (!localedef.waitForFinished(60'000) || localedef.exitCode() != 0)
        return {};
    return folder.path();
}

} // namespace

class TestConvertProgram : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void helpGoesToStandardOutput();
    void usesTheUsersOwnTables_data();
    void usesTheUsersOwnTables();
    void reasonsAsCatSaysThem_data();
    void reasonsAsCatSaysThem();

private:
    QTemporaryDir m_dir;
};

void TestConvertProgram::rows_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");     ///< standard output, exactly
    QTest::addColumn<QByteArray>("err");     ///< a part of standard error
    QTest::addColumn<QString>("file");       ///< a file the run writes, or empty
    QTest::addColumn<QByteArray>("fileHas"); ///< its bytes, exactly

    // "@" names a file of the test folder.
    const QByteArray none;
    auto row = [&](const char* name, std::initializer_list<const char*> args, const QByteArray& input,
                   int exitCode, const QByteArray& out, const QByteArray& err, const char* file = "",
                   const QByteArray& fileHas = {}) {
        QStringList list;
        for (const char* a : args)
            list << QString::fromUtf8(a);
        QTest::newRow(name) << list << input << exitCode << out << err << QString::fromUtf8(file) << fileHas;
    };
    const QByteArray privet = QStringLiteral("привет").toUtf8();
    QStringEncoder koi8("KOI8-R");
    const QByteArray koi8Privet = koi8.encode(u"привет");

    row("--version", {"--version"}, none, 0,
        "tavrolin-convert (Tavrolin) " TAVROLIN_VERSION "\nCopyright (C) 2026 Kestrovar soft\n"
        "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/old-licenses/gpl-2.0.html>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n",
        none);
    row("-v is --verbose", {"-v"}, "privet", 0, privet, "tavrolin-convert: standard input: UTF-8\n");
    row("default: Latin to Cyrillic", {}, "privet", 0, privet, none);
    row("-d lr", {"-d", "lr"}, "privet", 0, privet, none);
    row("--direction rl", {"--direction", "rl"}, privet, 0, "privet", none);
    row("--direction=rl", {"--direction=rl"}, privet, 0, "privet", none);
    row("-t", {"-t"}, "ja", 0, "я", none);
    row("--default-table", {"--default-table"}, "ja", 0, "я", none);
    row("-s with a table's entry", {"-s", "@Symbols.ini", "-d", "Alpha"}, "ab", 0, "бb", none);
    row("--symbols= with a reverse entry", {"--symbols=@Symbols.ini", "--direction=Alpha <-"}, "бb", 0, "ab",
        none);
    row("-d by the Latin name", {"-s", "@Symbols.ini", "-d", "alpha"}, "ab", 0, "бb", none);
    row("-d by the Latin name of a Cyrillic one, reversed", {"-s", "@Symbols.ini", "-d", "BETA <-"}, "ав", 0,
        "аb", none);
    row("-d by the number", {"-s", "@Symbols.ini", "-d", "3"}, "ab", 0, "бb", none);
    row("-d by the number, glued", {"-s@Symbols.ini", "-d5"}, "ab", 0, "aв", none);
    row("-l", {"-l"}, none, 0,
        "1\tЛатиница - Русский\tLatinica - Russkij\n2\tРусский - Латиница\tRusskij - Latinica\n", none);
    row("--list-directions --symbols", {"--list-directions", "--symbols", "@Symbols.ini"}, none, 0,
        "1\tЛатиница - Русский\tLatinica - Russkij\n2\tРусский - Латиница\tRusskij - "
        "Latinica\n3\tAlpha\tAlpha\n4\tAlpha <-\tAlpha <-\n5\tБета\tBeta\n6\tБета <-\tBeta <-\n",
        none);
    row("-r", {"-r", "@report.txt"}, "a", 0, "а", none, "@report.txt", none);
    row("--report=", {"--report=@report.txt"}, "a", 0, "а", none, "@report.txt", none);
    row("-o", {"-o", "@saved.txt"}, "ja\r\n", 0, "я\r\n", none, "@saved.txt",
        files::translationTextBytes(u"ja\r\n", u"я\r\n"));
    row("--save=", {"--save=@saved.txt"}, "ja", 0, "я", none, "@saved.txt",
        files::translationTextBytes(u"ja", u"я"));
    row("-e KOI8-R", {"-e", "KOI8-R", "-d", "rl"}, koi8Privet, 0, "privet", none);
    row("--encoding=UTF-16LE", {"--encoding=UTF-16LE"}, QByteArray("j\0a\0", 4), 0, "я", none);
    QStringEncoder cp1251("windows-1251");
    // The status line's time may pass a second on a slow machine: only what comes before it.
    row("--verbose", {"--verbose", "@a.txt", "-"}, cp1251.encode(u"ж"), 0, QStringLiteral("яж").toUtf8(),
        "tavrolin-convert: @a.txt: UTF-8\nЗавершено. Исх. симв: 2, кон. символов: 1 за ");
    row("--verbose, standard input", {"--verbose", "-"}, cp1251.encode(u"ж"), 0, QStringLiteral("ж").toUtf8(),
        "tavrolin-convert: standard input: windows-1251\n");
    row("several files, - in between", {"@a.txt", "-", "@b.dat"}, "sch", 0, QStringLiteral("ящю").toUtf8(),
        none);
    row("file holding NUL: skipped", {"--default-table", "@nul.bin", "@a.txt"}, none, 1, "я",
        "tavrolin-convert: @nul.bin is not a text file: it holds NUL characters\n");
    row("unknown option", {"--bogus"}, none, 2, none,
        "tavrolin-convert: unrecognized option '--bogus'\n" + tryHelp);
    row("missing input: skipped, the others converted", {"@a.txt", "@missing", "@b.dat"}, none, 1,
        QStringLiteral("яю").toUtf8(), "tavrolin-convert: cannot read @missing: No such file or directory\n");
    row("unknown encoding", {"--encoding", "nope"}, none, 2, none,
        "tavrolin-convert: unknown encoding nope\n" + tryHelp);
    row("missing symbols file", {"--symbols", "@missing.ini", "--direction", "T"}, "text", 2, none,
        "tavrolin-convert: cannot read the symbols file @missing.ini: No such file or directory\n");
    row("direction of no table", {"-s", "@Symbols.ini", "-d", "Nope"}, "text", 2, none,
        "tavrolin-convert: the direction \"Nope\" is neither lr, rl nor an entry of @Symbols.ini (see "
        "--list-directions)\n" +
            tryHelp);
    row("direction without symbols", {"--direction", "Nope"}, "text", 2, none,
        "tavrolin-convert: the direction \"Nope\" is neither lr nor rl; a table's entry needs --symbols "
        "FILE\n" +
            tryHelp);
}

void TestConvertProgram::rows() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QString, file);
    QFETCH(QByteArray, fileHas);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Symbols.ini")),
                      "LNG Alpha\r\nTra=б\r\nLNG Бета\r\nTrb=в\r\n"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.txt")), "ja"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.dat")), "ju"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("nul.bin")), QByteArray("ab\0c\n", 5)));
    const QString at = dir.path() + u'/';
    for (QString& a : args)
        a.replace(u'@', at);
    file.replace(u'@', at);
    err.replace('@', at.toUtf8());

    const convertprocess::Result r = convertprocess::run(convertprocess::withInput(args, input));
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    QVERIFY2(r.err.contains(err), r.err.constData());
    // Bad usage says why and points to --help; any other failure, and a skipped input, only
    // say why; success is silent.
    if (exitCode == 2 && err.endsWith(tryHelp))
        QVERIFY2(r.err.count('\n') == 2 && r.err.endsWith(tryHelp), r.err.constData());
    else if (exitCode != 0)
        QCOMPARE(r.err, err);
    else if (!args.contains(QStringLiteral("--verbose")) && !args.contains(QStringLiteral("-v")))
        QVERIFY2(r.err.isEmpty(), r.err.constData());
    if (!file.isEmpty()) {
        QVERIFY(QFile::exists(file));
        if (!fileHas.isEmpty())
            QCOMPARE(readFile(file), fileHas);
        else
            QVERIFY(readFile(file).contains("Окончание: "));
    }
}

void TestConvertProgram::helpGoesToStandardOutput() {
    for (const char* option : {"--help", "-h"}) {
        const convertprocess::Result r =
            convertprocess::run(convertprocess::withInput({QString::fromLatin1(option)}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("Usage: tavrolin-convert [options] [FILE...]\n"), r.out.constData());
        QVERIFY(r.out.contains("--list-directions"));
        QVERIFY(r.err.isEmpty());
    }
}

void TestConvertProgram::usesTheUsersOwnTables_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("its directions listed")
        << QStringList{QStringLiteral("-l")}
        << QByteArray("1\tЛатиница - Русский\tLatinica - Russkij\n2\tРусский - Латиница\tRusskij - "
                      "Latinica\n3\tAlpha\tAlpha\n4\tAlpha <-\tAlpha <-\n");
    QTest::newRow("a direction of it")
        << QStringList{QStringLiteral("-d"), QStringLiteral("Alpha")} << QStringLiteral("бb").toUtf8();
    QTest::newRow("--symbols instead of it")
        << QStringList{QStringLiteral("-s"), QStringLiteral("@other.ini"), QStringLiteral("-l")}
        << QByteArray("1\tЛатиница - Русский\tLatinica - Russkij\n2\tРусский - Латиница\tRusskij - "
                      "Latinica\n3\tBeta\tBeta\n4\tBeta <-\tBeta <-\n");
}

void TestConvertProgram::usesTheUsersOwnTables() {
    // Without --symbols, the Symbols.ini the window reads: beside a program in a folder it may
    // write, as here.
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Symbols.ini")), "LNG Alpha\r\nTra=б\r\n"));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("other.ini")), "LNG Beta\r\nTra=b\r\n"));
    for (QString& a : args)
        a.replace(u'@', folder.path() + u'/');
    convertprocess::Run run = convertprocess::withInput(args, "ab");
    run.program = convertprocess::programIn(folder.path());
    const convertprocess::Result r = convertprocess::run(run);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, out);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
}

void TestConvertProgram::reasonsAsCatSaysThem_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output"); ///< standard output's file, or empty
    for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8"}) {
        const QString name = QString::fromLatin1(locale);
        QTest::addRow("%s: a missing file", locale)
            << name << QStringList{QStringLiteral("@missing")} << QString();
        QTest::addRow("%s: a folder", locale) << name << QStringList{QStringLiteral("@")} << QString();
        QTest::addRow("%s: a full disk", locale)
            << name << QStringList{QStringLiteral("@a.txt")} << QStringLiteral("/dev/full");
    }
}

// The system's reasons come in the user's language, word for word as cat gives them.
void TestConvertProgram::reasonsAsCatSaysThem() {
    QFETCH(QString, locale);
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    if (QStandardPaths::findExecutable(QStringLiteral("cat")).isEmpty())
        QSKIP("no cat here to compare with");
    if (output == u"/dev/full" && !QFileInfo::exists(output))
        QSKIP("no /dev/full here");
    QStringList environment{QStringLiteral("LANG=") + locale, QStringLiteral("LC_ALL=") + locale,
                            QStringLiteral("LANGUAGE=")};
    const bool russian = locale.startsWith(u"ru");
    if (russian) {
        if (!QFileInfo::exists(QStringLiteral("/usr/share/locale/ru/LC_MESSAGES/libc.mo")))
            QSKIP("the C library's Russian messages are not installed (Debian: libc-l10n)");
        const QString made = madeLocale(locale);
        if (made.isEmpty())
            QSKIP("localedef could not make ru_RU.UTF-8 (Debian: the package locales)");
        environment << QStringLiteral("LOCPATH=") + made;
    }
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.txt")), "ja"));
    for (QString& a : args)
        a.replace(u'@', dir.path() + u'/');
    convertprocess::Run run = convertprocess::withInput(args);
    run.environment = environment;
    run.outputFile = output;
    const convertprocess::Result r = convertprocess::run(run);
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, output.isEmpty() ? 1 : 2);

    QProcess cat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    cat.setProcessEnvironment(env);
    if (!output.isEmpty())
        cat.setStandardOutputFile(output);
    cat.start(QStringLiteral("cat"), args);
    QVERIFY(cat.waitForFinished(30'000));
    const QString expected = reasonIn(cat.readAllStandardError());
    QVERIFY2(!expected.isEmpty(), "cat said nothing");
    QCOMPARE(reasonIn(r.err), expected);
    QCOMPARE(expected.contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))), russian);
}

QTEST_GUILESS_MAIN(TestConvertProgram)
#include "tst_convertprogram.moc"
