// The bash completion of tavrolin-convert, run by bash against the real program: options,
// directions (with the tables of the --symbols file), encodings and file names.
#include "ConvertProcess.h"
#include "TestFiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void completes_data();
    void completes();
};

void TestCompletion::completes_data() {
    QTest::addColumn<QStringList>("words"); ///< the command line, the last word being completed
    QTest::addColumn<QStringList>("replies");
    const QString program = QStringLiteral("tavrolin-convert");
    QTest::newRow("long options") << QStringList{program, QStringLiteral("--ver")}
                                  << QStringList{QStringLiteral("--version"), QStringLiteral("--verbose")};
    QTest::newRow("short options") << QStringList{program, QStringLiteral("-")}
                                   << QStringList{QStringLiteral("-h"), QStringLiteral("--help")};
    const QStringList standard{QStringLiteral("lr"), QStringLiteral("rl"),
                               QStringLiteral("Латиница\\ -\\ Русский"),
                               QStringLiteral("Русский\\ -\\ Латиница")};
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
                                          << standard + QStringList{QStringLiteral("ГОСТ\\ 7.79\\ Б"),
                                                                    QStringLiteral("ГОСТ\\ 7.79\\ Б\\ \\<-")};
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
    const QString at = dir.path() + u'/';
    for (QString& w : words)
        w.replace(u'@', at);
    for (QString& r : replies)
        r.replace(u'@', at);
    // Each reply on a line of its own.
    const QString script =
        QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                       "_tavrolin_convert; printf '%s\\n' \"${COMPREPLY[@]}\"");
    QProcess bash;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               QFileInfo(convertprocess::program()).path() + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    bash.setProcessEnvironment(env);
    bash.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), script, QStringLiteral("bash"),
                                                   QStringLiteral(TAVROLIN_COMPLETION)} +
                                           words);
    QVERIFY(bash.waitForFinished(30'000));
    QCOMPARE(bash.exitCode(), 0);
    QStringList got = QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (words.last() == u"-")
        got = got.mid(0, 2); // the first two of all the options
    QCOMPARE(got, replies);
}

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
