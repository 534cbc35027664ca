#include "engine/Alphabet.h"
#include "engine/StandardTable.h"
#include "platform/Platform.h"
#include "settings/Reg.h"
#include "startup/StartupPass.h"

#include "TempSettings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using app::StartupBranch;

namespace {

const app::ProgramLocation Location{QStringLiteral("/opt/tavrolin"), QStringLiteral("tavrolin"),
                                    QStringLiteral("/opt/tavrolin/Symbols.ini")};

QStringList storedNames(const QString& section) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, app::Company, section);
    QStringList names = store.allKeys();
    names.sort();
    return names;
}

QString stored(const QString& section, const QString& name) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, app::Company, section);
    return store.value(name).toString();
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

QStringList firstRunNames() {
    return sorted({QStringLiteral("Path"), QStringLiteral("FontName"), QStringLiteral("FontBold"),
                   QStringLiteral("FontItalic"), QStringLiteral("FontSize"), QStringLiteral("OpenDir"),
                   QStringLiteral("SaveDir")});
}

QStringList allLetters() {
    QStringList letters;
    for (int i = 0; i < engine::LetterCount; ++i)
        letters << engine::GetLetter(i);
    return sorted(letters);
}

void verifyDefaultTableStored() {
    const engine::StandardTable defaults = engine::defaultStandardTable();
    QCOMPARE(storedNames(app::SectionSymbols), allLetters());
    for (int i = 0; i < engine::LetterCount; ++i)
        QCOMPARE(stored(app::SectionSymbols, engine::GetLetter(i)), defaults[static_cast<size_t>(i)]);
}

} // namespace

class TestStartupPass : public QObject {
    Q_OBJECT
private slots:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void firstRunWritesDefaults();
    void shutdownOfFirstRunRecordsTheProgram();
    void laterRunWritesOnlyTheLocation();
    void pathOfSpacesIsAFirstRun();
    void pathRemovedWhileRunningRedoesTheDefaults();

    void joinFolderAndFile_data();
    void joinFolderAndFile();
    void symbolsFileBesideAWritableProgram();
    void symbolsFileInUserFolderWhenProgramFolderIsNotWritable();
    void readOnlyProgramFolderIsNotWritable();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void TestStartupPass::firstRunWritesDefaults() {
    QCOMPARE(app::runStartupPass(Location), StartupBranch::FirstRun);
    QCOMPARE(storedNames(app::SectionApp), firstRunNames());
    QCOMPARE(stored(app::SectionApp, QStringLiteral("Path")), Location.folder);
    QCOMPARE(stored(app::SectionApp, QStringLiteral("FontName")), QStringLiteral("MS Sans Serif"));
    QCOMPARE(stored(app::SectionApp, QStringLiteral("FontBold")), QStringLiteral("0"));
    QCOMPARE(stored(app::SectionApp, QStringLiteral("FontItalic")), QStringLiteral("0"));
    QCOMPARE(stored(app::SectionApp, QStringLiteral("FontSize")), QStringLiteral("8"));
    QCOMPARE(stored(app::SectionApp, QStringLiteral("OpenDir")), Location.folder);
    QCOMPARE(stored(app::SectionApp, QStringLiteral("SaveDir")), Location.folder);
    verifyDefaultTableStored();
}

void TestStartupPass::shutdownOfFirstRunRecordsTheProgram() {
    app::runStartupPass(Location);
    QCOMPARE(app::runStartupPass(Location), StartupBranch::LaterRun);
    QCOMPARE(storedNames(app::SectionApp),
             sorted(firstRunNames() << QStringLiteral("ExeName") << QStringLiteral("Symbols.ini")));
    QCOMPARE(stored(app::SectionApp, QStringLiteral("ExeName")), Location.baseName);
    QCOMPARE(stored(app::SectionApp, QStringLiteral("Symbols.ini")), Location.symbolsFile);
}

void TestStartupPass::laterRunWritesOnlyTheLocation() {
    // A store that only holds "Path" from an older place: a later run touches nothing else.
    app::SaveRegString(app::Company, app::SectionApp, QStringLiteral("Path"), QStringLiteral("/old/place"));
    app::SaveRegString(app::Company, app::SectionSymbols, QStringLiteral("а"), QStringLiteral("q"));
    QCOMPARE(app::runStartupPass(Location), StartupBranch::LaterRun);
    QCOMPARE(storedNames(app::SectionApp),
             sorted({QStringLiteral("Path"), QStringLiteral("ExeName"), QStringLiteral("Symbols.ini")}));
    QCOMPARE(stored(app::SectionApp, QStringLiteral("Path")), Location.folder);
    QCOMPARE(stored(app::SectionApp, QStringLiteral("ExeName")), Location.baseName);
    QCOMPARE(stored(app::SectionApp, QStringLiteral("Symbols.ini")), Location.symbolsFile);
    QCOMPARE(storedNames(app::SectionSymbols), QStringList{QStringLiteral("а")});
    QCOMPARE(stored(app::SectionSymbols, QStringLiteral("а")), QStringLiteral("q"));
}

void TestStartupPass::pathOfSpacesIsAFirstRun() {
    app::SaveRegString(app::Company, app::SectionApp, QStringLiteral("Path"), QStringLiteral("   "));
    for (int i = 0; i < engine::LetterCount; ++i)
        app::SaveRegString(app::Company, app::SectionSymbols, engine::GetLetter(i), QStringLiteral("zz"));
    QCOMPARE(app::runStartupPass(Location), StartupBranch::FirstRun);
    QCOMPARE(storedNames(app::SectionApp), firstRunNames());
    QCOMPARE(stored(app::SectionApp, QStringLiteral("Path")), Location.folder);
    verifyDefaultTableStored();
}

void TestStartupPass::pathRemovedWhileRunningRedoesTheDefaults() {
    app::runStartupPass(Location);
    app::SaveRegString(app::Company, app::SectionSymbols, QStringLiteral("ж"), QStringLiteral("j"));
    QSettings(QSettings::NativeFormat, QSettings::UserScope, app::Company, app::SectionApp)
        .remove(QStringLiteral("Path"));
    QCOMPARE(app::runStartupPass(Location), StartupBranch::FirstRun);
    verifyDefaultTableStored();
}

void TestStartupPass::joinFolderAndFile_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows folder") << QStringLiteral("C:\\Tools") << QChar(u'\\')
                                    << QStringLiteral("C:\\Tools\\Symbols.ini");
    QTest::newRow("windows drive root, one backslash")
        << QStringLiteral("C:\\") << QChar(u'\\') << QStringLiteral("C:\\Symbols.ini");
    QTest::newRow("unix folder") << QStringLiteral("/opt/tavrolin") << QChar(u'/')
                                 << QStringLiteral("/opt/tavrolin/Symbols.ini");
    QTest::newRow("unix root") << QStringLiteral("/") << QChar(u'/') << QStringLiteral("/Symbols.ini");
}

void TestStartupPass::joinFolderAndFile() {
    QFETCH(QString, folder);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(app::joinFolderAndFile(folder, QStringLiteral("Symbols.ini"), separator), expected);
}

void TestStartupPass::symbolsFileBesideAWritableProgram() {
    // The test program's own folder is the build folder, which is writable.
    const QString folder = app::programFolder();
    QVERIFY(!folder.endsWith(QDir::separator()));
    QCOMPARE(app::symbolsFilePath(), folder + QDir::separator() + QStringLiteral("Symbols.ini"));
}

void TestStartupPass::symbolsFileInUserFolderWhenProgramFolderIsNotWritable() {
    QStandardPaths::setTestModeEnabled(true);
    app::initApplicationIdentity();
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(userFolder.contains(QStringLiteral("Kestrovar soft")));
    QDir(userFolder).removeRecursively();

    QTemporaryDir missingParent;
    const QString missing = missingParent.filePath(QStringLiteral("gone"));
    QVERIFY(!app::isFolderWritable(missing));
    QCOMPARE(app::symbolsFilePathIn(missing),
             QDir::toNativeSeparators(userFolder) + QDir::separator() + QStringLiteral("Symbols.ini"));
    QVERIFY(QFileInfo(userFolder).isDir());
    QDir(userFolder).removeRecursively();
}

void TestStartupPass::readOnlyProgramFolderIsNotWritable() {
    QTemporaryDir dir;
    QVERIFY(app::isFolderWritable(dir.path()));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = app::isFolderWritable(dir.path());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#ifdef Q_OS_UNIX
    if (::geteuid() == 0)
        QSKIP("the superuser writes into read-only folders");
#endif
    QVERIFY(!writable);
}

QTEST_GUILESS_MAIN(TestStartupPass)
#include "tst_startuppass.moc"
