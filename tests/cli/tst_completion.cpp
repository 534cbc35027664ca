// The bash completion of tavrolin-convert, run by bash against the real program: options (every
// one --help prints and the parser knows), directions (with the tables of the --symbols file, in
// Cyrillic and in Latin letters), encodings and file names.
#include "CommandLine.h"
#include "ConvertProcess.h"
#include "TestFiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void completes_data();
    void completes();
    void offersEveryOptionOfHelp();
};

namespace {

/// What the completion function replies to `words`, the last being completed, one reply a
/// line; "@" in a word names the folder `dir`, whose files the program sees as HOME's.
QStringList completion(QStringList words, const QString& dir) {
    for (QString& w : words)
        w.replace(u'@', dir + u'/');
    const QString script =
        QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                       "_tavrolin_convert; printf '%s\\n' \"${COMPREPLY[@]}\"");
    QProcess bash;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               QFileInfo(convertprocess::program()).path() + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir);
    bash.setProcessEnvironment(env);
    bash.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), script, QStringLiteral("bash"),
                                                   QStringLiteral(TAVROLIN_COMPLETION)} +
                                           words);
    if (!bash.waitForFinished(30'000) || bash.exitCode() != 0)
        return {QStringLiteral("(bash failed: %1)").arg(QString::fromUtf8(bash.readAllStandardError()))};
    return QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

void TestCompletion::completes_data() {
    QTest::addColumn<QStringList>("words"); ///< the command line, the last word being completed
    QTest::addColumn<QStringList>("replies");
    const QString program = QStringLiteral("tavrolin-convert");
    QTest::newRow("long options") << QStringList{program, QStringLiteral("--ver")}
                                  << QStringList{QStringLiteral("--version"), QStringLiteral("--verbose")};
    QTest::newRow("short options") << QStringList{program, QStringLiteral("-")}
                                   << QStringList{QStringLiteral("-h"), QStringLiteral("--help")};
    const QStringList standard{QStringLiteral("lr"),
                               QStringLiteral("rl"),
                               QStringLiteral("Латиница\\ -\\ Русский"),
                               QStringLiteral("Русский\\ -\\ Латиница"),
                               QStringLiteral("Latinica\\ -\\ Russkij"),
                               QStringLiteral("Russkij\\ -\\ Latinica")};
    QTest::newRow("directions") << QStringList{program, QStringLiteral("-d"), QString()} << standard;
    QTest::newRow("directions of the --symbols file")
        << QStringList{program, QStringLiteral("-s"), QStringLiteral("@Symbols.ini"), QStringLiteral("-d"),
                       QStringLiteral("Г")}
        << QStringList{QStringLiteral("ГОСТ\\ 7.79\\ Б"), QStringLiteral("ГОСТ\\ 7.79\\ Б\\ \\<-")};
    QTest::newRow("--option=value forms") << QStringList{program,
                                                         QStringLiteral("--symbols"),
                                                         QStringLiteral("="),
                                                         QStringLiteral("@Symbols.ini"),
                                                         QStringLiteral("--direction"),
                                                         QStringLiteral("="),
                                                         QString()}
                                          << QStringList{QStringLiteral("lr"),
                                                         QStringLiteral("rl"),
                                                         QStringLiteral("Латиница\\ -\\ Русский"),
                                                         QStringLiteral("Русский\\ -\\ Латиница"),
                                                         QStringLiteral("ГОСТ\\ 7.79\\ Б"),
                                                         QStringLiteral("ГОСТ\\ 7.79\\ Б\\ \\<-"),
                                                         QStringLiteral("Latinica\\ -\\ Russkij"),
                                                         QStringLiteral("Russkij\\ -\\ Latinica"),
                                                         QStringLiteral("GOST\\ 7.79\\ B"),
                                                         QStringLiteral("GOST\\ 7.79\\ B\\ \\<-")};
    QTest::newRow("Latin names in any case")
        << QStringList{program, QStringLiteral("-s"), QStringLiteral("@Symbols.ini"), QStringLiteral("-d"),
                       QStringLiteral("gost")}
        << QStringList{QStringLiteral("GOST\\ 7.79\\ B"), QStringLiteral("GOST\\ 7.79\\ B\\ \\<-")};
    QTest::newRow("encodings") << QStringList{program, QStringLiteral("-e"), QStringLiteral("K")}
                               << QStringList{QStringLiteral("KOI8-R")};
    QTest::newRow("input files") << QStringList{program, QStringLiteral("@Sym")}
                                 << QStringList{QStringLiteral("@Symbols.ini")};
    QTest::newRow("a report file") << QStringList{program, QStringLiteral("-r"), QStringLiteral("@le")}
                                   << QStringList{QStringLiteral("@letter with spaces.txt")};
}

void TestCompletion::completes() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, replies);
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        QSKIP("no bash here");
    QTemporaryDir dir;
    QVERIFY(
        testfiles::writeFile(dir.filePath(QStringLiteral("Symbols.ini")), "LNG ГОСТ 7.79 Б\r\nTra=б\r\n"));
    QVERIFY(testfiles::writeFile(dir.filePath(QStringLiteral("letter with spaces.txt")), "privet"));
    for (QString& r : replies)
        r.replace(u'@', dir.path() + u'/');
    QStringList got = completion(words, dir.path());
    if (words.last() == u"-")
        got = got.mid(0, 2); // the first two of all the options
    QCOMPARE(got, replies);
}

// A new option cannot be left out: bash offers, after "-", each name --help prints, and those
// are the names the parser takes.
void TestCompletion::offersEveryOptionOfHelp() {
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        QSKIP("no bash here");
    QTemporaryDir dir;
    QStringList parsed;
    const cli::CommandLine line;
    for (const QCommandLineOption& option : line.options())
        for (const QString& name : option.names())
            parsed.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QStringList printed;
    const QRegularExpression name(QStringLiteral("(?<![\\w-])--?[A-Za-z][\\w-]*"));
    for (const QString& helpLine : line.helpText().split(u'\n'))
        if (helpLine.startsWith(QStringLiteral("  -")))
            for (const QRegularExpressionMatch& m :
                 name.globalMatch(helpLine.section(QStringLiteral("  "), 1, 1)))
                printed.append(m.captured());
    QStringList offered = completion({QStringLiteral("tavrolin-convert"), QStringLiteral("-")}, dir.path());
    parsed.sort();
    printed.sort();
    offered.sort();
    QCOMPARE(printed, parsed);
    QCOMPARE(offered, printed);
    // And each long one from its first letters.
    for (const QString& option : parsed)
        if (option.startsWith(u"--"))
            QVERIFY2(
                completion({QStringLiteral("tavrolin-convert"), option.left(4)}, dir.path()).contains(option),
                qPrintable(option));
}

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
