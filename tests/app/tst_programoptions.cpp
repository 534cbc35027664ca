// Runs the real desktop program with its information options and with options it does not know.

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Program = QStringLiteral(TAVROLIN_PROGRAM);

/// An environment with the user's folders in `home` and, unless `display`, no window system at
/// all: a program that tried to open a window there would abort instead of answering.
QProcessEnvironment isolatedEnvironment(const QTemporaryDir& home, bool display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    return env;
}

} // namespace

class TestProgramOptions : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutWindow_data();
    void answersWithoutWindow();
    void otherOptionsStillStartTheProgram_data();
    void otherOptionsStillStartTheProgram();
    void withoutADisplayOneLineAndStatus1_data();
    void withoutADisplayOneLineAndStatus1();
};

void TestProgramOptions::answersWithoutWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pattern");
    const QString help =
        QStringLiteral(R"(^Usage: \S*tavrolin \[options\]\n(.|\n)*-h, --help(.|\n)*-v, --version)");
    // The version is the project's, from CMake.
    const QString version = u'^' + QRegularExpression::escape(QStringLiteral("tavrolin " TAVROLIN_VERSION)) +
                            QStringLiteral("\\n$");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << help;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << help;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << version;
    QTest::newRow("after an unknown option")
        << QStringList{QStringLiteral("--no-such-option"), QStringLiteral("--version")} << version;
}

void TestProgramOptions::answersWithoutWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, pattern);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess p;
    p.setProcessEnvironment(isolatedEnvironment(home, false));
    p.start(Program, arguments);
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
    QVERIFY2(p.waitForFinished(60'000), "the program did not end by itself");
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, qPrintable(err));
    QVERIFY2(QRegularExpression(pattern).match(out).hasMatch(), qPrintable(out));
    QVERIFY2(err.isEmpty(), qPrintable(err));
}

void TestProgramOptions::otherOptionsStillStartTheProgram_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown long option") << QStringList{QStringLiteral("--no-such-option")};
    // Qt's own option: a word holding a "v", which must not be read as -v.
    QTest::newRow("-reverse") << QStringList{QStringLiteral("-reverse")};
    QTest::newRow("a file name") << QStringList{QStringLiteral("letter.txt")};
}

void TestProgramOptions::otherOptionsStillStartTheProgram() {
    QFETCH(QStringList, arguments);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess p;
    p.setProcessEnvironment(isolatedEnvironment(home, true));
    p.start(Program, arguments);
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
    // The start-up window stays for two seconds; the program is still running well within them
    // and has printed nothing. It is stopped before it reaches the main window.
    const bool ended = p.waitForFinished(1'500);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    QVERIFY2(!ended, qPrintable(QStringLiteral("ended with %1: %2").arg(p.exitCode()).arg(out)));
    QVERIFY2(out.isEmpty(), qPrintable(out));
}

void TestProgramOptions::withoutADisplayOneLineAndStatus1_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("says");
    QTest::newRow("no display at all") << QString() << QString() << QStringLiteral("no display");
    QTest::newRow("a display nobody serves")
        << QStringLiteral("DISPLAY") << QStringLiteral(":97") << QStringLiteral("DISPLAY \":97\"");
    QTest::newRow("a platform Qt does not have")
        << QStringLiteral("QT_QPA_PLATFORM") << QStringLiteral("nosuch") << QStringLiteral("\"nosuch\"");
}

// Instead of Qt's abort (status 134) with its advice to reinstall.
void TestProgramOptions::withoutADisplayOneLineAndStatus1() {
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, says);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = isolatedEnvironment(home, false);
    if (!variable.isEmpty())
        env.insert(variable, value);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Program, {});
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
    QVERIFY2(p.waitForFinished(60'000), "the program did not end by itself");
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.startsWith(QStringLiteral("tavrolin: ")) && err.endsWith(u'\n') && err.count(u'\n') == 1,
             qPrintable(err));
    QVERIFY2(err.contains(says), qPrintable(err));
    QVERIFY(p.readAllStandardOutput().isEmpty());
    // Nothing was started: the settings were not touched.
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("config"))));
}

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"
