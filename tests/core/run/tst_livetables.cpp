/*
 * Checks converting a text line by line against converting it whole, and live conversion against a
 * full run. Seeded generators build tables and lines out of one pool of units; the pool holds
 * neither CR nor LF, so random tables pass the check that lines convert alone. Tables with a line
 * break planted by hand must fail that same check. The rest compares live results with those of
 * the full run, in text and status line, and covers a stop requested beforehand. Tests reuse one
 * engine state over successive conversions, so a result that depended on leftovers of the previous
 * call could show up as a mismatch.
 */
#include "engine/Alphabet.h"
#include "run/LiveTables.h"
#include "run/TranslationRun.h"

#include "TestScale.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Letters that start digraphs, the fixed-rule letters, the signs for ъ and ь, Cyrillic in both
// cases, punctuation and a surrogate pair: what makes a step reach ahead or differ at a line end.
const QString Pool =
    QStringLiteral("aAsScChHzZjJeEoOwWxXqQ`' жЖщЩёЁяЯъь5,.?") + QString::fromUcs4(U"\U0001F600");

// The length is drawn with both ends included: 0 and 12 give 0 to 12 units. Units are picked one
// by one, so the pool's surrogate pair can come out as a lone half or in the wrong order.
QString randomString(QRandomGenerator& rng, int minLen, int maxLen, const QString& pool = Pool) {
    const int n = minLen + int(rng.bounded(maxLen - minLen + 1));
    QString s;
    for (int i = 0; i < n; ++i)
        s += pool[int(rng.bounded(int(pool.size())))];
    return s;
}

// Starts from the default table and overwrites up to 33 entries. An index may be drawn twice, so
// fewer may really change; a replacement has one to three units and is never empty.
engine::StandardTable randomTable(QRandomGenerator& rng) {
    engine::StandardTable t = engine::defaultStandardTable();
    const int changes = int(rng.bounded(34));
    for (int i = 0; i < changes; ++i)
        t[rng.bounded(33u)] = randomString(rng, 1, 3);
    return t;
}

// Up to 39 pairs, perhaps none. Keys may repeat, since nothing filters them.
engine::AdditionalTable randomAdditional(QRandomGenerator& rng) {
    engine::AdditionalTable t;
    const int pairs = int(rng.bounded(40));
    for (int i = 0; i < pairs; ++i) {
        t.keys << randomString(rng, 0, 5); // an empty key included: a line "=x" gives one
        t.values << randomString(rng, 0, 4);
    }
    // Has to follow the filling loop, so that the count agrees with the two parallel lists.
    t.count = qint32(t.keys.size());
    t.AddDirection = 1;
    return t;
}

/// Lines joined by CR LF, as a text box gives its text; empty lines included.
QStringList randomLines(QRandomGenerator& rng) {
    QStringList lines;
    const int n = 1 + int(rng.bounded(8));
    for (int i = 0; i < n; ++i)
        lines << randomString(rng, 0, 12);
    return lines;
}

// A direction other than the two fixed ones means the additional table; for those two it stays
// empty and takes no draws from the generator.
run::LiveTables tablesFor(const QString& direction, QRandomGenerator& rng) {
    run::LiveTables t;
    t.direction = direction;
    t.standard = randomTable(rng);
    if (direction != run::NaTranslateLR && direction != run::NaTranslateRL)
        t.additional = randomAdditional(rng);
    return t;
}

} // namespace

/// What conversion as you type rests on: a text converts line by line as it converts whole.
class TestLiveTables : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // both must be renamed together.
    void linesConvertAsWithinTheText_data();
    void linesConvertAsWithinTheText();
    void lineBreakInATableIsNoticed_data();
    void lineBreakInATableIsNoticed();
    void sameAsARunWithoutReport();
    void statusAsTheRunWritesIt();
    void stopEndsUnfinished();
};

void TestLiveTables::linesConvertAsWithinTheText_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("wordCapitals");
    QTest::newRow("Latin to Cyrillic") << run::NaTranslateLR << false;
    QTest::newRow("Cyrillic to Latin") << run::NaTranslateRL << false;
    QTest::newRow("additional table") << QStringLiteral("Table") << false;
    // A word's case, and a word of one letter's next word, are looked for within the line.
    QTest::newRow("Cyrillic to Latin, capitals by word") << run::NaTranslateRL << true;
    QTest::newRow("additional table, capitals by word") << QStringLiteral("Table") << true;
}

void TestLiveTables::linesConvertAsWithinTheText() {
    QFETCH(QString, direction);
    QFETCH(bool, wordCapitals);
    QRandomGenerator rng(20261222);
    engine::EngineState engine;
    const qint64 rounds = testscale::scaled(3000);
    for (int round = 0; round < rounds; ++round) {
        run::LiveTables tables = tablesFor(direction, rng);
        tables.wordCapitals = wordCapitals;
        // A precondition of the comparison below: if the tables reached across a break, the
        // line-wise result could rightly differ.
        QVERIFY(run::linesConvertAlone(tables));
        const QStringList lines = randomLines(rng);
        const QString whole = lines.join(QLatin1String("\r\n"));
        QStringList byLine;
        // Empty lines are converted too and keep their place: "a", "", "b" must join back with two
        // breaks in a row.
        for (const QString& line : lines)
            byLine << run::convertLive(line, tables, engine).endText;
        const QString expected = run::convertLive(whole, tables, engine).endText;
        // The fixed seed makes a failing round repeatable; the message gives its number and source
        // text.
        if (byLine.join(QLatin1String("\r\n")) != expected)
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(whole)));
    }
}

void TestLiveTables::lineBreakInATableIsNoticed_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The null value marks a row for the standard table, whose key column then holds the entry
    // itself.
    QTest::newRow("standard entry with LF") << run::NaTranslateLR << QStringLiteral("a\n") << QString();
    QTest::newRow("standard entry with CR, reverse")
        << run::NaTranslateRL << QStringLiteral("\r") << QString();
    QTest::newRow("additional key") << QStringLiteral("T") << QStringLiteral("x\r\n") << QStringLiteral("y");
    QTest::newRow("additional value") << QStringLiteral("T") << QStringLiteral("x") << QStringLiteral("y\n");
}

void TestLiveTables::lineBreakInATableIsNoticed() {
    QFETCH(QString, direction);
    QFETCH(QString, key);
    QFETCH(QString, value);
    run::LiveTables tables;
    tables.direction = direction;
    tables.standard = engine::defaultStandardTable();
    // Passing before the change shows that the break planted below is what turns the answer.
    QVERIFY(run::linesConvertAlone(tables));
    // Tests for null, not for empty: an additional row with an empty, non-null value would still
    // go to the other branch.
    if (value.isNull()) {
        tables.standard[0] = key;
    } else {
        tables.additional.keys << key;
        tables.additional.values << value;
        tables.additional.count = 1;
    }
    QVERIFY(!run::linesConvertAlone(tables));
}

void TestLiveTables::sameAsARunWithoutReport() {
    QRandomGenerator rng(7);
    engine::EngineState engine;
    for (const QString& direction : {run::NaTranslateLR, run::NaTranslateRL, QStringLiteral("Table")}) {
        // One random table and one random text per direction, given unchanged to both conversions.
        const run::LiveTables tables = tablesFor(direction, rng);
        const QString text = randomLines(rng).join(QLatin1String("\r\n"));
        run::RunInput input;
        input.srcText = text;
        input.direction = direction;
        const run::RunResult f5 =
            run::convertLoaded(input, QTime(10, 0), tables.standard, tables.additional, engine);
        const run::LiveResult live = run::convertLive(text, tables, engine);
        QVERIFY(live.finished);
        QCOMPARE(live.endText, f5.endText);
    }
}

void TestLiveTables::statusAsTheRunWritesIt() {
    engine::EngineState engine;
    run::LiveTables tables;
    tables.direction = run::NaTranslateLR;
    tables.standard = engine::defaultStandardTable();
    run::RunInput input;
    input.srcText = QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n");
    input.direction = run::NaTranslateLR;
    // The run crosses midnight: 2 seconds up to it and 3 after make the 00:00:05 expected below,
    // where a plain subtraction would be negative.
    const QTime start(23, 59, 58);
    const QTime end(0, 0, 3);
    const run::RunResult f5 = run::convertLoaded(input, start, tables.standard, tables.additional, engine,
                                                 nullptr, [&end] { return end; });
    QCOMPARE(run::finishedStatus(f5.sourceLength, f5.endText.size(), start, end), f5.status);
    // The source length counts the closing CR LF: 60 units of text and 2 for the break.
    QCOMPARE(f5.status, QStringLiteral("Завершено. Исх. симв: 62, кон. символов: 55 за 00:00:05 сек."));
}

// The stop flag is set before the call, so the conversion must heed it and not clear it on entry.
// The 70,000 units must then yield an unfinished result with no partial text.
void TestLiveTables::stopEndsUnfinished() {
    engine::EngineState engine;
    engine.StopTrans = 1;
    run::LiveTables tables;
    tables.direction = run::NaTranslateLR;
    tables.standard = engine::defaultStandardTable();
    const run::LiveResult r = run::convertLive(QStringLiteral("privet ").repeated(10000), tables, engine);
    QVERIFY(!r.finished);
    QVERIFY(r.endText.isEmpty());
}

QTEST_GUILESS_MAIN(TestLiveTables)
#include "tst_livetables.moc"
