/*
 * Checks how text values are stored and read back, and how the table of letters is loaded from and
 * saved to that store. Each test works on temporary settings of its own. Values are written
 * through the settings functions or placed in the file by hand, then read back through single
 * calls, an opened section or the table loader, whose rules for trimming, defaults and cutting
 * differ. Some tests open the same section with QSettings to see what is stored before those rules
 * apply. The last test replaces the settings file by a link or a FIFO.
 */
#include "TempSettings.h"

#include "settings/Reg.h"
#include "tables/StandardTableStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <qplatformdefs.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <memory>

using settings::Company;
using settings::GetRegString;
using settings::SaveRegString;

class TestStore : public QObject {
    Q_OBJECT
private slots:
    // A new store for each test function and each data row, so tests may rely on sections being
    // absent until they write them.
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void readBack_data();
    void readBack();
    void numbersAreText();
    void missingValueGivesTrimmedDefault();
    void readCreatesNoSection();
    void secondSaveWins();
    void readCutsAt255();

    void loadGivesDefaultsAfterFirstRun();
    void loadTrimsDefaultsAndCuts_data();
    void loadTrimsDefaultsAndCuts();
    void saveWritesAlphabeticalOrderUnchanged();
    void loadTwiceChangesNothing();
    void handEditedListValue_data();
    void handEditedListValue();
    void openedSectionReadsAsSingleReads();
    void openedSectionWritesAtSync();
    void specialSettingsFile_data();
    void specialSettingsFile();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void TestStore::readBack_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("spaces trimmed") << "  ch "
                                    << "ch";
    // Trimming removes spaces only; other white space such as tabs and line ends is part of the
    // value.
    QTest::newRow("only spaces trimmed, tab kept") << "\tx "
                                                   << "\tx";
    QTest::newRow("empty gives default") << ""
                                         << "No";
    // The default applies after trimming, so a value of nothing but spaces counts as empty.
    QTest::newRow("spaces only give default") << "   "
                                              << "No";
    QTest::newRow("Cyrillic") << "щука"
                              << "щука";
    QTest::newRow("control characters kept")
        << QStringLiteral("a\u0001b\r\n") << QStringLiteral("a\u0001b\r\n");
}

void TestStore::readBack() {
    QFETCH(QString, stored);
    QFETCH(QString, read);
    SaveRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("Value"), stored);
    QCOMPARE(GetRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("Value"), QStringLiteral("No")),
             read);
}

void TestStore::numbersAreText() {
    SaveRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("FontSize"), 8);
    QCOMPARE(
        GetRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("FontSize"), QStringLiteral("x")),
        QStringLiteral("8"));
    // Opened directly to look at the stored type, since GetRegString would return text whatever
    // was stored.
    const QSettings raw(QSettings::NativeFormat, QSettings::UserScope, Company, QStringLiteral("Tavrolin"));
    QCOMPARE(raw.value(QStringLiteral("FontSize")).typeId(), QMetaType::QString);
    // A number given as the default also comes back as text.
    QCOMPARE(GetRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("Nothing"), 0),
             QStringLiteral("0"));
}

void TestStore::missingValueGivesTrimmedDefault() {
    // The default passes through the same trimming as a stored value.
    QCOMPARE(GetRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("Path"),
                          QStringLiteral("  NotInstall ")),
             QStringLiteral("NotInstall"));
}

void TestStore::readCreatesNoSection() {
    QCOMPARE(GetRegString(Company, QStringLiteral("Never"), QStringLiteral("Path"), QStringLiteral("d")),
             QStringLiteral("d"));
    // Looking up a value must not leave an empty section behind.
    QVERIFY(!m_settings->sectionExists(QStringLiteral("Never")));
}

void TestStore::secondSaveWins() {
    SaveRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("OpenDir"), QStringLiteral("/a"));
    SaveRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("OpenDir"), QStringLiteral("/b"));
    QCOMPARE(
        GetRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("OpenDir"), QStringLiteral("No")),
        QStringLiteral("/b"));
}

void TestStore::readCutsAt255() {
    // The value has 260 characters: 250 letters, 5 spaces and 5 more letters. Cutting comes before
    // trimming; the other way round, the five spaces would stay at the end of the result.
    const QString longValue = QString(250, QLatin1Char('x')) + QStringLiteral("     yyyyy");
    SaveRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("Long"), longValue);
    // The first 255 characters end in spaces, which the read then trims.
    QCOMPARE(GetRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("Long"), QStringLiteral("No")),
             QString(250, QLatin1Char('x')));
    SaveRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("Huge"),
                  QString(10000, QLatin1Char('z')));
    QCOMPARE(GetRegString(Company, QStringLiteral("Tavrolin"), QStringLiteral("Huge"), QStringLiteral("No")),
             QString(255, QLatin1Char('z')));
}

void TestStore::loadGivesDefaultsAfterFirstRun() {
    engine::StandardTable table;
    tables::LoadStandartSymbols(table);
    // Before anything is saved, each letter loads as the text No rather than as an empty string.
    for (const QString& e : table)
        QCOMPARE(e, QStringLiteral("No"));
    tables::SaveDefaultStandardTable();
    tables::LoadStandartSymbols(table);
    QCOMPARE(table, engine::defaultStandardTable());
}

void TestStore::loadTrimsDefaultsAndCuts_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("spaces around") << " ch "
                                   << "ch";
    QTest::newRow("spaces only") << "   "
                                 << "No";
    QTest::newRow("empty") << ""
                           << "No";
    QTest::newRow("four characters cut to three") << "abcd"
                                                  << "abc";
    // The table loader trims first and cuts to three characters afterwards. Cutting first would
    // leave two spaces and a single a. This is the reverse of the order used for the limit of 255.
    QTest::newRow("cut after the trim") << "  abcdef"
                                        << "abc";
}

void TestStore::loadTrimsDefaultsAndCuts() {
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    tables::SaveDefaultStandardTable();
    SaveRegString(Company, settings::SectionSymbols, QStringLiteral("ч"), stored);
    engine::StandardTable table;
    tables::LoadStandartSymbols(table);
    // Slot 22 holds ч. The next slot is checked too, so that a value loaded into the wrong place
    // would be noticed.
    QCOMPARE(table[22], loaded);
    QCOMPARE(table[23], QStringLiteral("sh"));
}

void TestStore::saveWritesAlphabeticalOrderUnchanged() {
    engine::StandardTable table = engine::defaultStandardTable();
    // ё has slot 32 in the table, at the end and not after е. The leading space here and the empty
    // string below are values that loading would change.
    table[32] = QStringLiteral(" yo");
    table[0] = QString();
    tables::SaveStandardTable(table);
    const QSettings raw(QSettings::NativeFormat, QSettings::UserScope, Company, settings::SectionSymbols);
    QCOMPARE(raw.allKeys().size(), 33);
    // Saving writes both values exactly as they are. Trimming and the default No come only with
    // the load further down, so what is saved is not always what is loaded.
    QCOMPARE(raw.value(QStringLiteral("ё")).toString(), QStringLiteral(" yo"));
    QCOMPARE(raw.value(QStringLiteral("а")).toString(), QString());
    engine::StandardTable loaded;
    tables::LoadStandartSymbols(loaded);
    QCOMPARE(loaded[32], QStringLiteral("yo"));
    QCOMPARE(loaded[0], QStringLiteral("No"));
}

void TestStore::loadTwiceChangesNothing() {
    tables::SaveDefaultStandardTable();
    engine::StandardTable first;
    engine::StandardTable second;
    tables::LoadStandartSymbols(first);
    // The second load starts from a table that is already filled, to show that earlier contents do
    // not influence the result.
    second = first;
    tables::LoadStandartSymbols(second);
    QCOMPARE(second, first);
}

void TestStore::handEditedListValue_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("loaded");
    // QSettings reads an unquoted value with commas as a list; the program wrote it as text.
    QTest::newRow("two items") << QByteArray("a,b") << QStringLiteral("a,b") << QStringLiteral("a,b");
    // The three items join to five characters, of which the table keeps the first three, comma
    // included.
    QTest::newRow("three items, cut")
        << QByteArray("x,y,z") << QStringLiteral("x,y,z") << QStringLiteral("x,y");
    // The comma at the end must survive, so an empty last item still counts when the list is
    // joined again.
    QTest::newRow("empty item at the end")
        << QByteArray("z,") << QStringLiteral("z,") << QStringLiteral("z,");
    QTest::newRow("quoted, as the program writes it")
        << QByteArray("\"a,b\"") << QStringLiteral("a,b") << QStringLiteral("a,b");
}

void TestStore::handEditedListValue() {
    QFETCH(QByteArray, line);
    QFETCH(QString, read);
    QFETCH(QString, loaded);
    // The defaults are saved first so that the file exists and has a line for з to edit.
    tables::SaveDefaultStandardTable();
    QString fileName;
    {
        // Used only to learn the file name. The inner block ends the object's life before the file
        // is changed by hand.
        const QSettings raw(QSettings::NativeFormat, QSettings::UserScope, Company, settings::SectionSymbols);
        fileName = raw.fileName();
    }
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    // з is stored as %U0437 in the file; edit its line as a user would, by hand.
    const qsizetype at = content.indexOf("%U0437=");
    QVERIFY(at >= 0);
    const qsizetype end = content.indexOf('\n', at);
    // Replaces the text from the key up to the line break but not the break itself, so the
    // following line stays intact.
    content.replace(at, end - at, QByteArray(QByteArray("%U0437=") + line));
    // Truncating matters because the edited content can be shorter than the old one, and the rest
    // of the old file would otherwise remain at the end.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(content) == content.size());
    file.close();

    QCOMPARE(GetRegString(Company, settings::SectionSymbols, QStringLiteral("з"), QStringLiteral("No")),
             read);
    engine::StandardTable table;
    tables::LoadStandartSymbols(table);
    QCOMPARE(table[7], loaded);
    // The neighbour of the edited letter must still have its default value.
    QCOMPARE(table[6], QStringLiteral("zh"));
}

void TestStore::openedSectionReadsAsSingleReads() {
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("A"),
                            QStringLiteral("  ch "));
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("Long"),
                            QString(300, u'x'));
    const settings::RegSection section(settings::Company, settings::SectionApp);
    // One name for each rule: a value to trim, a value of 300 characters to cut, and a missing one
    // that falls back to a default which itself needs trimming.
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("Long"), QStringLiteral("Missing")})
        QCOMPARE(
            section.GetRegString(name, QStringLiteral(" No ")),
            settings::GetRegString(settings::Company, settings::SectionApp, name, QStringLiteral(" No ")));
    // Checked before and after, so that neither opening a missing section nor reading from it
    // creates the section.
    QVERIFY(!m_settings->sectionExists(settings::SectionSymbols));
    const settings::RegSection missing(settings::Company, settings::SectionSymbols);
    QCOMPARE(missing.GetRegString(QStringLiteral("а"), 8), QStringLiteral("8"));
    QVERIFY(!m_settings->sectionExists(settings::SectionSymbols));
}

void TestStore::openedSectionWritesAtSync() {
    settings::RegSection section(settings::Company, settings::SectionApp);
    section.SaveRegString(QStringLiteral("FontSize"), 8);
    section.SaveRegString(QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));
    // The opened section sees its own write before sync, while the checks after sync read through
    // separate calls.
    QCOMPARE(section.GetRegString(QStringLiteral("FontSize"), 0), QStringLiteral("8"));
    section.sync();
    QCOMPARE(settings::GetRegString(settings::Company, settings::SectionApp, QStringLiteral("FontSize"), 0),
             QStringLiteral("8"));
    QCOMPARE(settings::GetRegString(settings::Company, settings::SectionApp, QStringLiteral("FontName"), {}),
             QStringLiteral("MS Sans Serif"));
}

// A settings file that is a link or no regular file: writing goes through a link to a file and
// never replaces a FIFO (or a device), directly or through a link.
void TestStore::specialSettingsFile_data() {
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("fifo");
    QTest::newRow("link to a file") << true << false;
    QTest::newRow("fifo") << false << true;
    QTest::newRow("link to a fifo") << true << true;
}

void TestStore::specialSettingsFile() {
#ifdef Q_OS_UNIX
    QFETCH(bool, link);
    QFETCH(bool, fifo);
    QString path;
    {
        // The file must not exist yet, so this object only computes the name and is gone before a
        // FIFO, link or file is placed there.
        const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, settings::Company,
                              settings::SectionApp);
        path = probe.fileName();
    }
    QCOMPARE(settings::sectionFileName(settings::Company, settings::SectionApp), path);
    // mkfifo, opening a file for writing and creating a link all need the directory to exist
    // already.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // With a link, the real file or FIFO lies beside the settings path under another name, and the
    // path itself becomes the link.
    const QString target = link ? QFileInfo(path).absolutePath() + QStringLiteral("/elsewhere") : path;
    if (fifo) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // QSettings keeps keys without a group under General, so this is an existing value that
        // the save must replace.
        file.write("[General]\nPath=old\n");
    }
    if (link)
        QVERIFY(QFile::link(target, path));

    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("Path"),
                            QStringLiteral("new"));

    // Saving by renaming a new file over the path would turn the link into a plain file; the link
    // must still be there afterwards.
    QCOMPARE(QFileInfo(path).isSymLink(), link);
    // Read as empty, so the default; a FIFO would otherwise keep the read waiting for a writer.
    QCOMPARE(settings::GetRegString(settings::Company, settings::SectionApp, QStringLiteral("Path"),
                                    QStringLiteral("d")),
             fifo ? QStringLiteral("d") : QStringLiteral("new"));
    if (fifo) {
        QT_STATBUF st;
        // Looks at the target without opening it, as opening a FIFO for reading could wait for a
        // writer. It must still be a FIFO after the save and the read.
        QCOMPARE(QT_STAT(QFile::encodeName(target).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
#else
    QSKIP("links and FIFOs are Unix files");
#endif
}

// A core application without a GUI is enough for these tests.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
