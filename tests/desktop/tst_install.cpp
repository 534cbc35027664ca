// Installs the build into a temporary prefix and checks what a user or a package gets.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString AppId = QStringLiteral("io.github.kestrovar.Tavrolin");
const QString BinDir = QStringLiteral(TAVROLIN_BINDIR);
const QString DataDir = QStringLiteral(TAVROLIN_DATADIR);

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString& program, const QStringList& args) {
    ToolRun r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted())
        return r;
    r.started = true;
    if (!p.waitForFinished(240'000)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

/// The value of a key in the [Desktop Entry] group, or a null string.
QString desktopValue(const QString& file, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString prefix = key + u'=';
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void programsAreExecutable_data();
    void programsAreExecutable();
    void desktopEntryNamesInstalledFiles();
    void desktopEntryIsValid();
    void metainfoIsValid();

private:
    QString installed(const QString& relative) const { return m_prefix.path() + u'/' + relative; }
    QString desktopFile() const {
        return installed(DataDir + QStringLiteral("/applications/") + AppId + QStringLiteral(".desktop"));
    }
    QString metainfoFile() const {
        return installed(DataDir + QStringLiteral("/metainfo/") + AppId + QStringLiteral(".metainfo.xml"));
    }
    static bool hasDesktopProgram() { return TAVROLIN_HAS_GUI && TAVROLIN_LINUX_DESKTOP; }

    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase() {
    QVERIFY(m_prefix.isValid());
    QStringList args{QStringLiteral("--install"), QStringLiteral(TAVROLIN_BINARY_DIR),
                     QStringLiteral("--prefix"), m_prefix.path()};
    const QString config = QStringLiteral(TAVROLIN_CONFIG);
    if (!config.isEmpty())
        args << QStringLiteral("--config") << config;
    const ToolRun r = runTool(QStringLiteral(TAVROLIN_CMAKE_COMMAND), args);
    QVERIFY2(r.started, "cmake did not start");
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
}

void TestInstall::installedFiles_data() {
    QTest::addColumn<QString>("path");
    if (TAVROLIN_HAS_GUI || TAVROLIN_HAS_CONVERT)
        QTest::newRow("example tables") << DataDir + QStringLiteral("/tavrolin/Symbols.ini");
    if (hasDesktopProgram()) {
        QTest::newRow("desktop entry")
            << DataDir + QStringLiteral("/applications/") + AppId + QStringLiteral(".desktop");
        QTest::newRow("metainfo") << DataDir + QStringLiteral("/metainfo/") + AppId +
                                         QStringLiteral(".metainfo.xml");
        QTest::newRow("scalable icon")
            << DataDir + QStringLiteral("/icons/hicolor/scalable/apps/") + AppId + QStringLiteral(".svg");
        for (const int size : {16, 32, 48, 256})
            QTest::addRow("%dpx icon", size) << DataDir +
                                                    QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) +
                                                    AppId + QStringLiteral(".png");
    }
}

void TestInstall::installedFiles() {
    QFETCH(QString, path);
    const QFileInfo f(installed(path));
    QVERIFY2(f.isFile(), qPrintable(path));
    QVERIFY2(f.size() > 0, qPrintable(path));
}

void TestInstall::programsAreExecutable_data() {
    QTest::addColumn<QString>("name");
    if (TAVROLIN_HAS_GUI)
        QTest::newRow("tavrolin") << QStringLiteral("tavrolin");
    if (TAVROLIN_HAS_CONVERT)
        QTest::newRow("tavrolin-convert") << QStringLiteral("tavrolin-convert");
}

void TestInstall::programsAreExecutable() {
    QFETCH(QString, name);
    const QFileInfo f(installed(BinDir + u'/' + name + QStringLiteral(TAVROLIN_EXE_SUFFIX)));
    QVERIFY2(f.isFile(), qPrintable(f.filePath()));
    QVERIFY(f.isExecutable());
}

void TestInstall::desktopEntryNamesInstalledFiles() {
    if (!hasDesktopProgram())
        QSKIP("no desktop program on this platform or in this build");
    const QString exec = desktopValue(desktopFile(), QStringLiteral("Exec"));
    QCOMPARE(exec, QStringLiteral("tavrolin"));
    QVERIFY(QFileInfo(installed(BinDir + u'/' + exec)).isExecutable());
    const QString icon = desktopValue(desktopFile(), QStringLiteral("Icon"));
    QVERIFY(QFileInfo::exists(installed(DataDir + QStringLiteral("/icons/hicolor/scalable/apps/") + icon +
                                        QStringLiteral(".svg"))));
    QCOMPARE(desktopValue(desktopFile(), QStringLiteral("Categories")), QStringLiteral("Utility;TextTools;"));
    QVERIFY(!desktopValue(desktopFile(), QStringLiteral("Name[ru]")).isEmpty());
    QVERIFY(!desktopValue(desktopFile(), QStringLiteral("Comment[ru]")).isEmpty());
}

void TestInstall::desktopEntryIsValid() {
    if (!hasDesktopProgram())
        QSKIP("no desktop program on this platform or in this build");
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (tool.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    const ToolRun r = runTool(tool, {desktopFile()});
    QVERIFY(r.started);
    QVERIFY2(r.exitCode == 0 && r.output.trimmed().isEmpty(), qPrintable(r.output));
}

void TestInstall::metainfoIsValid() {
    if (!hasDesktopProgram())
        QSKIP("no desktop program on this platform or in this build");
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (tool.isEmpty())
        QSKIP("appstreamcli is not installed");
    const ToolRun r = runTool(tool, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfoFile()});
    QVERIFY(r.started);
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
