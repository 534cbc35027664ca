// Installs the build into a temporary prefix and checks what a user or a package gets.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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
    void consoleReadsTheShippedTables();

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
    // The files a file manager opens it with: any number, as local paths.
    const QString exec = desktopValue(desktopFile(), QStringLiteral("Exec"));
    QCOMPARE(exec, QStringLiteral("tavrolin %F"));
    QVERIFY(QFileInfo(installed(BinDir + u'/' + exec.section(u' ', 0, 0))).isExecutable());
    QCOMPARE(desktopValue(desktopFile(), QStringLiteral("MimeType")),
             QStringLiteral("text/plain;text/rtf;application/rtf;"));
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

// A new user's console program, installed where the user cannot write, knows the shipped tables
// without --symbols and says nothing of it; by name, by Latin name and by number.
void TestInstall::consoleReadsTheShippedTables() {
#ifdef Q_OS_UNIX
    if (!TAVROLIN_HAS_CONVERT)
        QSKIP("no console program in this build");
    const QString program = installed(BinDir + QStringLiteral("/tavrolin-convert"));
    QStringList prefix;
    if (::geteuid() == 0) {
        // Root may write anywhere: the program runs as nobody, who may not.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("running as root without setpriv to run as another user");
        prefix = {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                  QStringLiteral("--clear-groups"), QStringLiteral("--")};
        QFile::setPermissions(m_prefix.path(), QFile::permissions(m_prefix.path()) | QFile::ReadOther |
                                                   QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    } else {
        QFile::setPermissions(installed(BinDir), QFile::ReadOwner | QFile::ExeOwner);
    }
    const auto writableAgain = qScopeGuard([&] {
        QFile::setPermissions(installed(BinDir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    QTemporaryDir home;
    QFile::setPermissions(home.path(), QFile::permissions(home.path()) | QFile::ReadOther |
                                           QFile::WriteOther | QFile::ExeOther);
    const auto runAsUser = [&](const QStringList& args, const QByteArray& input) {
        QStringList command = prefix;
        command << QStringLiteral("env") << QStringLiteral("HOME=") + home.path()
                << QStringLiteral("XDG_CONFIG_HOME=") + home.path() + QStringLiteral("/.config")
                << QStringLiteral("XDG_DATA_HOME=") + home.path() + QStringLiteral("/.local/share")
                << QStringLiteral("XDG_DATA_DIRS=/nonexistent") << program;
        const QString first = command.takeFirst();
        return runTool(first, command + args, input);
    };
    const ToolRun listed = runAsUser({QStringLiteral("-l")}, {});
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.output));
    QString number;
    for (const QString& line : listed.output.split(u'\n'))
        if (line.section(u'\t', 1) == QStringLiteral("Раскладка\tRaskladka"))
            number = line.section(u'\t', 0, 0);
    QVERIFY2(!number.isEmpty(), qPrintable(listed.output));
    for (const QString& direction : {QStringLiteral("Раскладка"), QStringLiteral("Raskladka"), number}) {
        const ToolRun converted = runAsUser({QStringLiteral("-d"), direction}, "ghbdtn");
        QCOMPARE(converted.exitCode, 0);
        QCOMPARE(converted.output, QStringLiteral("привет"));
    }
#else
    QSKIP("the shipped tables are found by the Unix layout");
#endif
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
