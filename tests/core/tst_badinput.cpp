// What the user gets from input that is broken, binary, huge or hostile: each row one input.
// Nothing may crash or hang, memory stays bounded, and the result is the promised behaviour or
// a clear message.
#include "TempSettings.h"

#include "run/TranslationRun.h"
#include "settings/Reg.h"
#include "startup/InstanceLock.h"
#include "tables/StandardTableStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Feeds damaged settings, leftover lock files and very long sources to the run, table and lock
// code and checks the exact outcome. The settings tests first save the default table and then
// spoil a part of it, so a wrong result points at the spoiled part. QtTest calls init() before and
// cleanup() after each data row, so a row starts with a new TempSettings. The two tests with a
// long source differ in the report: without it the run has to finish, with it the run has to be
// refused.
class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void settingsValues_data();
    void settingsValues();
    void settingsSectionFullOfJunk();
    void lockFileLeftBehind_data();
    void lockFileLeftBehind();
    void hugeSourceWithoutReport();
    void hugeSourceWithReportIsRefusedUpFront();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void TestBadInput::settingsValues_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entry");
    QTest::newRow("10,000 characters: the first three") << QString(10000, QLatin1Char('k')) << "kkk";
    QTest::newRow("control characters kept as typed")
        << QStringLiteral("\u0001\u0002") << QStringLiteral("\u0001\u0002");
    // QStringLiteral takes its length from the literal, so this is a three-character string with
    // the NUL in the middle. It has to come back whole and not end after a.
    QTest::newRow("NUL inside") << QStringLiteral("a\u0000b") << QStringLiteral("a\u0000b");
    QTest::newRow("line break") << QStringLiteral("\r\n") << QStringLiteral("\r\n");
}

void TestBadInput::settingsValues() {
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    tables::SaveDefaultStandardTable();
    // Written after the default table, so the run finds this value for а and the default for б.
    settings::SaveRegString(settings::Company, settings::SectionSymbols, QStringLiteral("а"), stored);
    engine::EngineState state;
    run::RunInput in;
    in.srcText = QStringLiteral("аб");
    in.direction = run::NaTranslateRL;
    const auto r = run::RunTranslation(in, state);
    QVERIFY(r.has_value());
    QVERIFY(r->StandardTable.has_value());
    QCOMPARE(r->StandardTable->at(0), entry);
    // а turns into the stored entry and б into its default b, so the row of 10,000 characters
    // gives kkkb.
    QCOMPARE(r->endText, entry + QStringLiteral("b"));
}

void TestBadInput::settingsSectionFullOfJunk() {
    // The table's section holds 200,000 other keys: the table still reads right (and costs one
    // parse of the file, see bench_settings).
    tables::SaveDefaultStandardTable();
    {
        // The inner block destroys the section before the table is loaded below.
        settings::RegSection section(settings::Company, settings::SectionSymbols);
        for (int i = 0; i < 200'000; ++i)
            section.SaveRegString(QStringLiteral("junk%1").arg(i), QStringLiteral("x"));
        // The spaces around bb are stored on purpose: the loaded table must hold the entry without
        // them.
        section.SaveRegString(QStringLiteral("б"), QStringLiteral(" bb "));
    }
    engine::StandardTable table;
    tables::LoadStandartSymbols(table);
    QCOMPARE(table[0], QStringLiteral("a"));
    QCOMPARE(table[1], QStringLiteral("bb"));
}

void TestBadInput::lockFileLeftBehind_data() {
    // What stands at the lock path, and its age: no such lock may lock the user out.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder");
    // The two rows with an unusable process id name this machine, so a foreign host cannot be the
    // reason why their lock is passed over.
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00garbage") << false;
    QTest::newRow("1 MB of junk") << QByteArray(1 << 20, 'z') << false;
    QTest::newRow("negative process id") << "-5\ntavrolin\n" + host + "\n" << false;
    QTest::newRow("dead process") << "2147483646\ntavrolin\n" + host + "\n" << false;
    QTest::newRow("another host") << QByteArray("1\ntavrolin\nsomewhere-else\n") << false;
    QTest::newRow("folder") << QByteArray() << true;
}

void TestBadInput::lockFileLeftBehind() {
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavrolin.lock"));
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        QVERIFY(file.flush());
        // The time is set after flush(), because bytes still in the buffer would be written later
        // and make the file new again.
        const QDateTime old = QDateTime::currentDateTime().addSecs(-60);
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    startup::InstanceLock lock(path);
    const bool locked = lock.tryLock();
    // This holds for the folder too: the lock cannot be taken there, yet no other instance may be
    // blamed for it.
    QVERIFY(!lock.heldByOther());
    QCOMPARE(locked, !folder);
}

void TestBadInput::hugeSourceWithoutReport() {
    // 100 million characters: the result is built in one pass, about two bytes per character.
    tables::SaveDefaultStandardTable();
    run::RunInput in;
    in.srcText = QString(100'000'000, QLatin1Char('a'));
    in.direction = run::NaTranslateLR;
    engine::EngineState state;
    const auto r = run::RunTranslation(in, state);
    QVERIFY(r.has_value());
    QCOMPARE(r->outcome, run::RunOutcome::Finished);
    QCOMPARE(r->endText.size(), in.srcText.size());
    // The default table turns a into one Cyrillic letter, so the size stays the same. The size
    // alone would also match an unconverted copy; the last character shows that the conversion
    // reached the end.
    QCOMPARE(r->endText.back(), QChar(u'а'));
}

void TestBadInput::hugeSourceWithReportIsRefusedUpFront() {
    run::RunInput in;
    // One character over the limit is enough for a refusal, and the error has to carry both the
    // length and the limit.
    in.srcText = QString(run::MaxReportedSourceLength + 1, QLatin1Char('a'));
    in.direction = run::NaTranslateLR;
    in.showLog = true;
    engine::EngineState state;
    const auto r = run::RunTranslation(in, state);
    QVERIFY(!r.has_value());
    QCOMPARE(r.error().kind, run::RunError::Kind::TooLargeForReport);
    QCOMPARE(r.error().sourceLength, in.srcText.size());
    QCOMPARE(r.error().limit, run::MaxReportedSourceLength);
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
