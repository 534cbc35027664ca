// Installs the build into a temporary prefix and checks what a user or a package gets.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString AppId = QStringLiteral("io.github.kestrovar.Tavrolin");
const QString BinDir = QStringLiteral(TAVROLIN_BINDIR);
const QString DataDir = QStringLiteral(TAVROLIN_DATADIR);

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    ToolRun r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted())
        return r;
    r.started = true;
    p.write(input);
    p.closeWriteChannel();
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
    void metainfoNamesThisRelease();
    void manualPages_data();
    void manualPages();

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
    if (TAVROLIN_LINUX_DESKTOP && (TAVROLIN_HAS_GUI || TAVROLIN_HAS_CONVERT))
        QTest::newRow("copyright") << DataDir + QStringLiteral("/doc/tavrolin/copyright");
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

void TestInstall::metainfoNamesThisRelease() {
    if (!hasDesktopProgram())
        QSKIP("no desktop program on this platform or in this build");
    QFile f(metainfoFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QStringList releases;
    bool rated = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"release")
            releases << xml.attributes().value(QStringLiteral("version")).toString();
        else if (xml.name() == u"content_rating")
            rated = true;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(rated);
    // Software centres show the first release as the current one.
    QVERIFY(!releases.isEmpty());
    QCOMPARE(releases.first(), QStringLiteral(TAVROLIN_VERSION));
}

void TestInstall::manualPages_data() {
    QTest::addColumn<QString>("name");
    if (!TAVROLIN_LINUX_DESKTOP)
        return;
    if (TAVROLIN_HAS_GUI)
        QTest::newRow("tavrolin") << QStringLiteral("tavrolin");
    if (TAVROLIN_HAS_CONVERT)
        QTest::newRow("tavrolin-convert") << QStringLiteral("tavrolin-convert");
}

void TestInstall::manualPages() {
    QFETCH(QString, name);
    const QString file = installed(QStringLiteral(TAVROLIN_MANDIR "/man1/") + name + QStringLiteral(".1.gz"));
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    // As Debian wants them: gzip -9n, without the original name or a time stamp.
    const QByteArray header = f.read(10);
    QCOMPARE(header.size(), 10);
    QCOMPARE(header.left(3), QByteArray("\x1f\x8b\x08"));
    QVERIFY2((header[3] & 0x08) == 0, "the gzip header carries a file name");
    QCOMPARE(header.mid(4, 4), QByteArray(4, '\0'));
    QCOMPARE(int(header[8]), 2);

    const QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (gzip.isEmpty())
        QSKIP("gzip is not installed");
    const ToolRun text = runTool(gzip, {QStringLiteral("-dc"), file});
    QVERIFY(text.started);
    QCOMPARE(text.exitCode, 0);
    // The example tables are named where this install put them.
    QVERIFY2(text.output.contains(installed(DataDir + QStringLiteral("/tavrolin/Symbols.ini"))),
             qPrintable(text.output.left(400)));
    QVERIFY(text.output.contains(QStringLiteral(".TH ")));

    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    const QString lexgrog = QStandardPaths::findExecutable(QStringLiteral("lexgrog"));
    if (groff.isEmpty() && lexgrog.isEmpty())
        QSKIP("neither groff nor lexgrog is installed");
    if (!groff.isEmpty()) {
        // As man renders it on a UTF-8 terminal, with every warning on.
        const ToolRun r = runTool(groff,
                                  {QStringLiteral("-k"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
                                   QStringLiteral("-z"), QStringLiteral("-man")},
                                  text.output.toUtf8());
        QVERIFY(r.started);
        QVERIFY2(r.exitCode == 0 && r.output.isEmpty(), qPrintable(r.output));
    }
    if (!lexgrog.isEmpty()) {
        // The NAME section as mandb and whatis read it.
        const ToolRun r = runTool(lexgrog, {file});
        QVERIFY(r.started);
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(r.output.contains(QStringLiteral("\"") + name + QStringLiteral(" - ")),
                 qPrintable(r.output));
    }
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
