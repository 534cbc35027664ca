// What the user gets from input that is broken, binary, huge or hostile: each row one input.
// Nothing may crash or hang, memory stays bounded, and the result is the promised behaviour or
// a clear message.
#include "TempSettings.h"

#include "run/TranslationRun.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"

#include <QTest>

#include <memory>

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void settingsValues_data();
    void settingsValues();
    void settingsSectionFullOfJunk();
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
    QTest::newRow("NUL inside") << QStringLiteral("a\u0000b") << QStringLiteral("a\u0000b");
    QTest::newRow("line break") << QStringLiteral("\r\n") << QStringLiteral("\r\n");
}

void TestBadInput::settingsValues() {
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    tables::SaveDefaultStandardTable();
    settings::SaveRegString(settings::Company, settings::SectionSymbols, QStringLiteral("а"), stored);
    engine::StandardTable table;
    engine::EngineState state;
    run::RunInput in;
    in.srcText = QStringLiteral("аб");
    in.direction = run::NaTranslateRL;
    const run::RunResult r = run::RunTranslation(in, table, state);
    QCOMPARE(table[0], entry);
    QCOMPARE(r.endText, entry + QStringLiteral("b"));
}

void TestBadInput::settingsSectionFullOfJunk() {
    // The table's section holds 200,000 other keys: the table still reads right (and costs one
    // parse of the file, see bench_settings).
    tables::SaveDefaultStandardTable();
    {
        settings::RegSection section(settings::Company, settings::SectionSymbols);
        for (int i = 0; i < 200'000; ++i)
            section.SaveRegString(QStringLiteral("junk%1").arg(i), QStringLiteral("x"));
        section.SaveRegString(QStringLiteral("б"), QStringLiteral(" bb "));
    }
    engine::StandardTable table;
    tables::LoadStandartSymbols(table);
    QCOMPARE(table[0], QStringLiteral("a"));
    QCOMPARE(table[1], QStringLiteral("bb"));
}

void TestBadInput::hugeSourceWithoutReport() {
    // 100 million characters: the result is built in one pass, about two bytes per character.
    tables::SaveDefaultStandardTable();
    run::RunInput in;
    in.srcText = QString(100'000'000, QLatin1Char('a'));
    in.direction = run::NaTranslateLR;
    engine::StandardTable table;
    engine::EngineState state;
    const run::RunResult r = run::RunTranslation(in, table, state);
    QCOMPARE(r.outcome, run::RunOutcome::Finished);
    QCOMPARE(r.endText.size(), in.srcText.size());
    QCOMPARE(r.endText.back(), QChar(u'а'));
}

void TestBadInput::hugeSourceWithReportIsRefusedUpFront() {
    run::RunInput in;
    in.srcText = QString(run::MaxReportedSourceLength + 1, QLatin1Char('a'));
    in.direction = run::NaTranslateLR;
    in.showLog = true;
    engine::StandardTable table;
    engine::EngineState state;
    const run::RunResult r = run::RunTranslation(in, table, state);
    QCOMPARE(r.outcome, run::RunOutcome::TooLargeForReport);
    QVERIFY(r.message.contains(QString::number(run::MaxReportedSourceLength)));
    QVERIFY(r.txtLog.isEmpty());
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
