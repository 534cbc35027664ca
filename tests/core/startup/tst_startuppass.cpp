/*
 * Runs the startup pass on temporary settings and reads back with QSettings what it stored, then
 * checks the platform helpers that decide where files belong. The pass chooses its branch by the
 * stored "Path": missing or blank means a first run, which writes the defaults and the letter
 * table, and anything else a later run, which records only where the program is. The pass tests
 * use a fixed, invented location, while the folder tests work on real temporary folders, because
 * they depend on what can be written.
 */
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

using startup::StartupBranch;

namespace {

// The four values all differ, so one stored under the wrong name makes a comparison fail.
const startup::ProgramLocation Location{QStringLiteral("/opt/tavrolin"), QStringLiteral("tavrolin"),
                                        QStringLiteral("/opt/tavrolin/Symbols.ini"),
                                        QStringLiteral("/home/someone")};

// Lists the value names under one section, which QSettings takes as the application name. The
// result is sorted so that it can be compared with the sorted lists of expected names.
QStringList storedNames(const QString& section) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, settings::Company, section);
    QStringList names = store.allKeys();
    names.sort();
    return names;
}

// A missing name and a stored empty text both come back as an empty string, so whether a name
// exists has to be checked with storedNames.
QString stored(const QString& section, const QString& name) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, settings::Company, section);
    return store.value(name).toString();
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// The seven names a first run writes. "ExeName" and "Symbols.ini" are left out on purpose: they
// appear only after a later run.
QStringList firstRunNames() {
    return sorted({QStringLiteral("Path"), QStringLiteral("FontName"), QStringLiteral("FontBold"),
                   QStringLiteral("FontItalic"), QStringLiteral("FontSize"), QStringLiteral("OpenDir"),
                   QStringLiteral("SaveDir")});
}

// Each letter is itself the name of a stored value, so this is the full set of names expected in
// the symbols section.
QStringList allLetters() {
    QStringList letters;
    for (int i = 0; i < engine::LetterCount; ++i)
        letters << engine::GetLetter(i);
    return sorted(letters);
}

// Comparing the names first also catches surplus entries, which the loop over the letters would
// miss. A failure returns only from this helper, not from the test, so call it last or expect the
// following checks to run.
void verifyDefaultTableStored() {
    const engine::StandardTable defaults = engine::defaultStandardTable();
    QCOMPARE(storedNames(settings::SectionSymbols), allLetters());
    for (int i = 0; i < engine::LetterCount; ++i)
        QCOMPARE(stored(settings::SectionSymbols, engine::GetLetter(i)), defaults[static_cast<size_t>(i)]);
}

} // namespace

class TestStartupPass : public QObject {
    Q_OBJECT
private slots:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    // Dropping the settings here and not in init keeps two from existing at once: make_unique
    // would build the new object before the assignment destroyed the old one.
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
    void firstRunFileFolder();
    void exampleTablesOfAnInstalledProgram();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void TestStartupPass::firstRunWritesDefaults() {
    QCOMPARE(startup::runStartupPass(Location), StartupBranch::FirstRun);
    QCOMPARE(storedNames(settings::SectionApp), firstRunNames());
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("Path")), Location.folder);
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("FontName")), QStringLiteral("MS Sans Serif"));
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("FontBold")), QStringLiteral("0"));
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("FontItalic")), QStringLiteral("0"));
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("FontSize")), QStringLiteral("8"));
    // Both folders come from fileFolder, not from the program's own folder stored under "Path".
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("OpenDir")), Location.fileFolder);
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("SaveDir")), Location.fileFolder);
    verifyDefaultTableStored();
}

void TestStartupPass::shutdownOfFirstRunRecordsTheProgram() {
    // This call stores "Path", so the next one takes the later branch. It adds two names to the
    // seven of the first run, and the exact comparison shows that it removes none.
    startup::runStartupPass(Location);
    QCOMPARE(startup::runStartupPass(Location), StartupBranch::LaterRun);
    QCOMPARE(storedNames(settings::SectionApp),
             sorted(firstRunNames() << QStringLiteral("ExeName") << QStringLiteral("Symbols.ini")));
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("ExeName")), Location.baseName);
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("Symbols.ini")), Location.symbolsFile);
}

void TestStartupPass::laterRunWritesOnlyTheLocation() {
    // A store that only holds "Path" from an older place: a later run touches nothing else.
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("Path"),
                            QStringLiteral("/old/place"));
    // A table of a single letter: had the pass filled in the defaults, the other letters would
    // show up in the names compared below.
    settings::SaveRegString(settings::Company, settings::SectionSymbols, QStringLiteral("а"),
                            QStringLiteral("q"));
    QCOMPARE(startup::runStartupPass(Location), StartupBranch::LaterRun);
    QCOMPARE(storedNames(settings::SectionApp),
             sorted({QStringLiteral("Path"), QStringLiteral("ExeName"), QStringLiteral("Symbols.ini")}));
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("Path")), Location.folder);
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("ExeName")), Location.baseName);
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("Symbols.ini")), Location.symbolsFile);
    QCOMPARE(storedNames(settings::SectionSymbols), QStringList{QStringLiteral("а")});
    QCOMPARE(stored(settings::SectionSymbols, QStringLiteral("а")), QStringLiteral("q"));
}

void TestStartupPass::pathOfSpacesIsAFirstRun() {
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("Path"),
                            QStringLiteral("   "));
    // Fills the whole table with a wrong value, so the check at the end proves that a first run
    // overwrites existing letters and does not just add missing ones. The three spaces in "Path"
    // must count as no path at all.
    for (int i = 0; i < engine::LetterCount; ++i)
        settings::SaveRegString(settings::Company, settings::SectionSymbols, engine::GetLetter(i),
                                QStringLiteral("zz"));
    QCOMPARE(startup::runStartupPass(Location), StartupBranch::FirstRun);
    QCOMPARE(storedNames(settings::SectionApp), firstRunNames());
    QCOMPARE(stored(settings::SectionApp, QStringLiteral("Path")), Location.folder);
    verifyDefaultTableStored();
}

void TestStartupPass::pathRemovedWhileRunningRedoesTheDefaults() {
    startup::runStartupPass(Location);
    // Changes one letter after the defaults were written, so that the final check can tell a
    // rewritten table from one left alone.
    settings::SaveRegString(settings::Company, settings::SectionSymbols, QStringLiteral("ж"),
                            QStringLiteral("j"));
    // The temporary QSettings is destroyed at the end of this statement, which writes the removal
    // out before the pass reads the store again.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, settings::Company, settings::SectionApp)
        .remove(QStringLiteral("Path"));
    QCOMPARE(startup::runStartupPass(Location), StartupBranch::FirstRun);
    verifyDefaultTableStored();
}

// The separator is passed in, so Windows and Unix paths can both be checked on either system.
// "C:\Tools" gains a separator, while "C:\" and "/" already end in one and must not get a second.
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
    QCOMPARE(platform::joinFolderAndFile(folder, QStringLiteral("Symbols.ini"), separator), expected);
}

void TestStartupPass::symbolsFileBesideAWritableProgram() {
    // The test program's own folder is the build folder, which is writable.
    const QString folder = platform::programFolder();
    // The expected path below adds a separator of its own, so the folder must come without one.
    QVERIFY(!folder.endsWith(QDir::separator()));
    QCOMPARE(platform::symbolsFilePath(), folder + QDir::separator() + QStringLiteral("Symbols.ini"));
}

void TestStartupPass::symbolsFileInUserFolderWhenProgramFolderIsNotWritable() {
    // Test mode has to be on before the location is asked for, because the folder is deleted below
    // and must not be the user's real one. The application identity comes first as well, since Qt
    // builds this path from the organization and application names. Test mode stays on for the
    // tests that follow.
    QStandardPaths::setTestModeEnabled(true);
    platform::initApplicationIdentity();
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Guards the deletion below: if the path lacks the expected name, the test returns here and
    // removes nothing.
    QVERIFY(userFolder.contains(QStringLiteral("Kestrovar soft")));
    QDir(userFolder).removeRecursively();

    QTemporaryDir missingParent;
    // A folder that does not exist counts as not writable, and that holds for the superuser too,
    // unlike a folder with its write permission taken away.
    const QString missing = missingParent.filePath(QStringLiteral("gone"));
    QVERIFY(!platform::isFolderWritable(missing));
    QCOMPARE(platform::symbolsFilePathIn(missing),
             QDir::toNativeSeparators(userFolder) + QDir::separator() + QStringLiteral("Symbols.ini"));
    // The folder was removed above, so it can exist now only because asking for the path created
    // it.
    QVERIFY(QFileInfo(userFolder).isDir());
    QDir(userFolder).removeRecursively();
}

void TestStartupPass::readOnlyProgramFolderIsNotWritable() {
    QTemporaryDir dir;
    QVERIFY(platform::isFolderWritable(dir.path()));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // The answer is kept and checked only after the permissions are restored. A check here could
    // return early and leave a read-only folder that QTemporaryDir may fail to remove.
    const bool writable = platform::isFolderWritable(dir.path());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#ifdef Q_OS_UNIX
    // Permission bits do not stop the superuser, so the folder would count as writable and the
    // check below would fail without anything being wrong.
    if (::geteuid() == 0)
        QSKIP("the superuser writes into read-only folders");
#endif
    QVERIFY(!writable);
}

void TestStartupPass::firstRunFileFolder() {
    // A program run from its own writable folder opens and saves there; an installed one (in
    // /usr/bin, which the user cannot write) in the user's home folder.
    QTemporaryDir dir;
    const QString writable = QDir::toNativeSeparators(dir.path());
    QCOMPARE(platform::firstRunFileFolder(writable), writable);
    // Never created, so it stands for a program folder that cannot be written, and the home folder
    // is expected in its place.
    const QString missing = dir.filePath(QStringLiteral("gone"));
    QCOMPARE(platform::firstRunFileFolder(missing), QDir::toNativeSeparators(QDir::homePath()));
    // Uses the real location of the test program. Its folder is writable, so the file folder must
    // be the program folder itself.
    QCOMPARE(startup::currentProgramLocation().fileFolder, platform::programFolder());
}

void TestStartupPass::exampleTablesOfAnInstalledProgram() {
    // An installed layout: the program in bin/ (not writable: here, missing), the tables in
    // share/tavrolin/ beside it.
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/tavrolin")));
    const QString shipped = prefix.filePath(QStringLiteral("share/tavrolin/Symbols.ini"));
    QFile file(shipped);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // With no bin folder yet, the lookup must go from <prefix>/bin to
    // <prefix>/share/tavrolin/Symbols.ini.
    QCOMPARE(platform::exampleTablesFor(prefix.filePath(QStringLiteral("bin"))), shipped);
    // A program in a writable folder keeps its own file, whatever lies beside it.
    QVERIFY(QDir(prefix.path()).mkdir(QStringLiteral("bin")));
    // The same call as above, with the shipped file still in place; only the new, writable bin
    // folder turns the answer into an empty string.
    QCOMPARE(platform::exampleTablesFor(prefix.filePath(QStringLiteral("bin"))), QString());
}

// Supplies a main with a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestStartupPass)
#include "tst_startuppass.moc"
