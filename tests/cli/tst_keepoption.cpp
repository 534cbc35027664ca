/*
 * Runs the converter through `convert` and compares its status, output and messages, once with
 * good lists of words to keep and once with lists it must refuse. The data functions supply the
 * rows, and each row runs between `init` and `cleanup`, which give it fresh settings and no list
 * at the standard path. A list is therefore in play only when the row itself writes or names one.
 */
#include "ConvertInProcess.h"
#include "TempSettings.h"

#include "dictionary/KeepList.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using convertinprocess::convert;
using convertinprocess::Outcome;
using testfiles::writeFile;

} // namespace

/// --keep and the window's list of words to keep, in the console program.
class TestKeepOption : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Must come before a path is asked of QStandardPaths: test mode moves its writable
        // locations away from the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        platform::initApplicationIdentity();
    }
    void init() {
        m_settings = std::make_unique<TempSettings>();
        // QtTest calls this before each data row, so a list left by an interrupted run cannot
        // change the result.
        QFile::remove(dictionary::KeepList::standardPath());
    }
    void cleanup() {
        m_settings.reset();
        QFile::remove(dictionary::KeepList::standardPath());
    }

    void keepsTheWordsOfTheList_data();
    void keepsTheWordsOfTheList();
    void refusesAListItCannotRead_data();
    void refusesAListItCannotRead();
    void isInTheHelp();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void TestKeepOption::keepsTheWordsOfTheList_data() {
    QTest::addColumn<bool>("named"); // --keep FILE, else the window's list
    QTest::addColumn<QString>("input");
    QTest::newRow("--keep, standard input") << true << "-";
    QTest::newRow("--keep, a file") << true << "letter";
    QTest::newRow("--keep, a file on the workers") << true << "large";
    QTest::newRow("--keep, read whole") << true << "letter.txt";
    QTest::newRow("the window's list") << false << "letter";
}

void TestKeepOption::keepsTheWordsOfTheList() {
    QFETCH(bool, named);
    QFETCH(QString, input);
    QTemporaryDir dir;
    const QString list =
        named ? dir.filePath(QStringLiteral("mine.txt")) : dictionary::KeepList::standardPath();
    // The standard list's folder may not exist yet.
    QVERIFY(QDir().mkpath(QFileInfo(list).absolutePath()));
    QVERIFY(writeFile(list, "# names\nKestrel\nkot\n"));
    // 4000 copies of the 28-byte line make 112,000 bytes of input for the "large" row.
    const int copies = input == u"large" ? 4000 : 1;
    const QByteArray latin = QByteArray("Kestrel i kot, KOT i kotik.\n").repeated(copies);
    QString path = QStringLiteral("-");
    if (input != u"-") {
        path = dir.filePath(input);
        QVERIFY(writeFile(path, latin));
    }
    QStringList args{QStringLiteral("-t"), QStringLiteral("-D"), path};
    if (named)
        args << QStringLiteral("--keep") << list;
    const Outcome o = convert(args, input == u"-" ? latin : QByteArray());
    QCOMPARE(o.status, 0);
    // "kot" in the list also keeps "KOT", so case does not matter, but "kotik" is converted: only
    // whole words match.
    QCOMPARE(o.out, QByteArray("Kestrel и kot, KOT и котик.\n").repeated(copies));
}

void TestKeepOption::refusesAListItCannotRead_data() {
    QTest::addColumn<QString>("list"); // "" no name, "/" the folder, /dev/...: as it is
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing") << "missing.txt" << true << "cannot read the words to keep";
    QTest::newRow("a folder") << "/" << true << "cannot read the words to keep";
    // Never read: it would not end.
    QTest::newRow("a device") << "/dev/zero" << true
                              << "cannot read the words to keep /dev/zero: not a regular file";
    QTest::newRow("empty name") << "" << true << "an empty file name was given";
    // The file is missing here too, yet the message expected is the one about the dictionary.
    QTest::newRow("without --dictionary") << "missing.txt" << false << "--keep lists words the dictionary";
}

void TestKeepOption::refusesAListItCannotRead() {
    QFETCH(QString, list);
    QFETCH(bool, dictionary);
    QFETCH(QString, says);
    QTemporaryDir dir;
    // "missing.txt" falls through to the last case, a name in the new, empty folder, so nothing is
    // there to open.
    const QString path = list.isEmpty()              ? QString()
                         : list == u"/"              ? dir.path()
                         : list.startsWith(u"/dev/") ? list
                                                     : dir.filePath(list);
    QStringList args{QStringLiteral("-t"), QStringLiteral("--keep"), path};
    if (dictionary)
        args << QStringLiteral("-D");
    const Outcome o = convert(args, "kot\n");
    QCOMPARE(o.status, 2);
    // A refused list stops the run before any of "kot" is written out.
    QVERIFY(o.out.isEmpty());
    // Only the start is compared, since the temporary folder's name differs between runs.
    QVERIFY2(QString::fromUtf8(o.err).startsWith(QStringLiteral("tavrolin-convert: ") + says),
             o.err.constData());
}

void TestKeepOption::isInTheHelp() {
    const Outcome o = convert({QStringLiteral("--help")});
    QCOMPARE(o.status, 0);
    QVERIFY(o.out.contains("--keep <FILE>"));
}

QTEST_GUILESS_MAIN(TestKeepOption)
#include "tst_keepoption.moc"
