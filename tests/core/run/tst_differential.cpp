#include "RandomCases.h"
#include "ReferenceRun.h"

#include "GatherSink.h"
#include "run/StreamingRun.h"
#include "run/TranslationRun.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace randomcases;

namespace {

/// The text cut into slices at `cuts` (ascending positions), slices may be empty.
QList<QStringView> piecesAt(const QString& text, const QList<qsizetype>& cuts) {
    QList<QStringView> slices;
    qsizetype from = 0;
    for (const qsizetype c : cuts) {
        slices << QStringView(text).mid(from, c - from);
        from = c;
    }
    slices << QStringView(text).mid(from);
    return slices;
}

/// Random cuts, most often right inside a surrogate pair or a CR LF, sometimes many in a row.
QList<qsizetype> randomCuts(QRandomGenerator& rng, const QString& text) {
    QList<qsizetype> cuts;
    const int mode = int(rng.bounded(4));
    for (qsizetype i = 1; i < text.size(); ++i) {
        const bool inside = (text[i - 1].isHighSurrogate() && text[i].isLowSurrogate()) ||
                            (text[i - 1] == u'\r' && text[i] == u'\n');
        if ((inside && rng.bounded(2) == 0) || (mode == 0 && rng.bounded(2) == 0) ||
            (mode == 1 && rng.bounded(12) == 0) || (mode == 2 && rng.bounded(200) == 0))
            cuts << i;
        if (rng.bounded(50) == 0)
            cuts << i; // an empty slice
    }
    return cuts;
}

/// Streams `in`'s source in the slices `cuts` gives and compares with the whole-text run.
void compareStreamed(const run::RunInput& in, const engine::StandardTable& table,
                     const engine::AdditionalTable& additional, const QList<qsizetype>& cuts,
                     const QByteArray& what) {
    const QTime start(23, 59, 58);
    const QTime end(0, 0, 2);
    engine::EngineState state;
    const run::RunResult whole =
        run::convertLoaded(in, start, table, additional, state, nullptr, [end] { return end; });
    // The clock of a run: its start, then its end.
    bool started = false;
    const run::Clock clock = [&] {
        const QTime t = started ? end : start;
        started = true;
        return t;
    };
    run::StreamingRun streaming(in.direction, table, additional, in.showLog, clock, in.wordCapitals);
    GatherSink sink;
    for (const QStringView slice : piecesAt(in.srcText, cuts))
        streaming.feed(slice, sink);
    const run::StreamTotals totals = streaming.finish(sink);
    QVERIFY2(sink.text == whole.endText, what.constData());
    QVERIFY2(sink.log == (in.showLog ? whole.txtLog : QString()), what.constData());
    QVERIFY2(totals.status == whole.status, what.constData());
    QVERIFY2(totals.sourceLength == whole.sourceLength, what.constData());
    QVERIFY2(totals.resultLength == whole.endText.size(), what.constData());
    QVERIFY2(!totals.empty, what.constData());

    // Given whole, the text is walked where it lies.
    started = false;
    run::StreamingRun once(in.direction, table, additional, in.showLog, clock, in.wordCapitals);
    GatherSink onceSink;
    const run::StreamTotals onceTotals = once.convert(in.srcText, onceSink);
    QVERIFY2(onceSink.text == whole.endText, what.constData());
    QVERIFY2(onceSink.log == sink.log, what.constData());
    QVERIFY2(onceTotals.status == whole.status, what.constData());
    QVERIFY2(onceTotals.sourceLength == whole.sourceLength, what.constData());
}

} // namespace

/// The real run against the plain one, on random texts and tables in all three directions.
class TestDifferential : public QObject {
    Q_OBJECT
private slots:
    void realRunMatchesTheStepAlgorithm_data();
    void realRunMatchesTheStepAlgorithm();
    void textsMatchAcrossBlocks_data();
    void textsMatchAcrossBlocks();
    void longTextsMatchAcrossChunks_data();
    void longTextsMatchAcrossChunks();
    void streamedRunMatchesWholeRun_data();
    void streamedRunMatchesWholeRun();
    void streamedAtEverySplitPoint_data();
    void streamedAtEverySplitPoint();
    void streamedWithCapitalsByWord_data();
    void streamedWithCapitalsByWord();
    void streamedCapitalsByWordHoldBackLittle();
    void streamedEmptyTextEmitsNothing();
    void streamedOutputComesPieceByPiece();
};

void TestDifferential::realRunMatchesTheStepAlgorithm_data() {
    QTest::addColumn<QString>("direction");
    QTest::newRow("Latin to Cyrillic") << run::NaTranslateLR;
    QTest::newRow("Cyrillic to Latin") << run::NaTranslateRL;
    QTest::newRow("additional table") << QStringLiteral("Table");
}

void TestDifferential::realRunMatchesTheStepAlgorithm() {
    QFETCH(QString, direction);
    QRandomGenerator rng(20261222);
    compareRuns(direction, rng, caseCount(2000), 1, 40);
}

void TestDifferential::textsMatchAcrossBlocks_data() {
    realRunMatchesTheStepAlgorithm_data();
}

// Texts of a few dozen to a few hundred characters: the run converts most of them in blocks of
// units, so groups fall across the blocks' ends and the last block stops short of the text's end.
void TestDifferential::textsMatchAcrossBlocks() {
    QFETCH(QString, direction);
    QRandomGenerator rng(4099);
    compareRuns(direction, rng, std::max(1, caseCount(2000) / 2), 30, 300);
}

void TestDifferential::longTextsMatchAcrossChunks_data() {
    realRunMatchesTheStepAlgorithm_data();
}

// Texts of several thousand characters: the run works through them in chunks, and groups,
// long slices and long report lines fall across the chunks' ends.
void TestDifferential::longTextsMatchAcrossChunks() {
    QFETCH(QString, direction);
    QRandomGenerator rng(31337);
    compareRuns(direction, rng, std::max(1, caseCount(2000) / 100), 4000, 20000);
}

void TestDifferential::streamedRunMatchesWholeRun_data() {
    realRunMatchesTheStepAlgorithm_data();
}

// Random texts (short and long, so that blocks and chunks fall across the slices' ends), random
// tables, random cuts.
void TestDifferential::streamedRunMatchesWholeRun() {
    QFETCH(QString, direction);
    QRandomGenerator rng(777);
    const int cases = caseCount(2000) / 2;
    for (int i = 0; i < cases; ++i) {
        run::RunInput in;
        in.direction = direction;
        in.srcText = i % 10 == 0 ? randomString(rng, 2000, 12000) : randomString(rng, 1, 300);
        in.showLog = rng.bounded(2) == 1;
        in.wordCapitals = rng.bounded(4) == 0;
        const engine::StandardTable table = randomTable(rng);
        const engine::AdditionalTable additional = randomAdditional(rng);
        const QByteArray what = "case " + QByteArray::number(i) + ": " + in.srcText.left(200).toUtf8();
        compareStreamed(in, table, additional, randomCuts(rng, in.srcText), what);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestDifferential::streamedAtEverySplitPoint_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("report");
    QTest::addColumn<QString>("text");
    const QString latin =
        QStringLiteral("Shchuka\r\nXerox `'zh \U0001F600q s") + QString::fromUcs4(U"\U0001F600");
    QTest::newRow("Latin to Cyrillic") << run::NaTranslateLR << false << latin;
    QTest::newRow("Latin to Cyrillic, report") << run::NaTranslateLR << true << latin;
    QTest::newRow("Cyrillic to Latin, report")
        << run::NaTranslateRL << true << QStringLiteral("Щука\r\nЁж ъ\r");
    QTest::newRow("additional table, report") << QStringLiteral("Table") << true << latin;
    // Letters given decomposed are composed first; a mark at the start has no letter before it.
    QTest::newRow("Cyrillic to Latin, decomposed letters")
        << run::NaTranslateRL << false << QStringLiteral("\u0306Ие\u0308ж и\u0306\u0306 щ\r\nе\u0308");
}

// Two slices at every cut, and one unit a slice.
void TestDifferential::streamedAtEverySplitPoint() {
    QFETCH(QString, direction);
    QFETCH(bool, report);
    QFETCH(QString, text);
    engine::AdditionalTable additional;
    additional.keys = {u"shch"_s, u"sh"_s, u"s"_s, u"zh"_s, u"\r\n"_s, u"uka\r\n"_s, u"Xerox"_s};
    additional.values = {u"щ"_s, u"ш"_s, u"с"_s, u"ж"_s, u"<br>"_s, u"ука!"_s, u"Ксерокс-копия"_s};
    engine::StandardTable table = engine::defaultStandardTable();
    run::RunInput in;
    in.direction = direction;
    in.showLog = report;
    in.srcText = text;
    for (qsizetype cut = 0; cut <= text.size(); ++cut)
        compareStreamed(in, table, additional, {cut}, "cut at " + QByteArray::number(cut));
    QList<qsizetype> every;
    for (qsizetype cut = 1; cut < text.size(); ++cut)
        every << cut;
    compareStreamed(in, table, additional, every, "one unit a slice");
}

void TestDifferential::streamedWithCapitalsByWord_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("report");
    QTest::newRow("Cyrillic to Latin") << run::NaTranslateRL << false;
    QTest::newRow("Cyrillic to Latin, report") << run::NaTranslateRL << true;
    QTest::newRow("additional table") << u"Table"_s << false;
    QTest::newRow("additional table, report") << u"Table"_s << true;
}

void TestDifferential::streamedWithCapitalsByWord() {
    QFETCH(QString, direction);
    QFETCH(bool, report);
    engine::AdditionalTable additional;
    additional.keys = {u"Ж"_s, u"ж"_s, u"Щ"_s, u"Я"_s, u"ЗНАЮ"_s};
    additional.values = {u"Zh"_s, u"zh"_s, u"Shch"_s, u"Ia"_s, u"ZNAIU"_s};
    run::RunInput in;
    in.direction = direction;
    in.showLog = report;
    in.wordCapitals = true;
    // Words whose case is known only at their end, words of one letter that wait for the next
    // word, and a line end that decides without one.
    // Then words longer than the look-ahead (decided on their first 64 letters), and words of one
    // letter farther than it from the next word or from each other.
    const QString texts[] = {
        u"ЖУК Жук Я ЗНАЮ, Щ. И Я знаю\r\nЯ\r\nЩУКИНА Ж"_s,
        u"Ж"_s + u"У"_s.repeated(70) + u"к Ж"_s + u"у"_s.repeated(63) + u"ЖЖ, кк"_s + u"Ж"_s.repeated(64) +
            u"Жк"_s,
        u"Я"_s + QString(300, u' ') + u"ЗНАЮ Я"_s + QString(256, u'.') + u"ЖУК\nЯ "_s.repeated(200) +
            u"ЗНАЮ"_s,
    };
    const engine::StandardTable table = engine::defaultStandardTable();
    for (const QString& text : texts) {
        in.srcText = text;
        for (qsizetype cut = 0; cut <= in.srcText.size(); ++cut)
            compareStreamed(in, table, additional, {cut}, "cut at " + QByteArray::number(cut));
        QList<qsizetype> every;
        for (qsizetype cut = 1; cut < in.srcText.size(); ++cut)
            every << cut;
        compareStreamed(in, table, additional, every, "one unit a slice");
    }
}

// Capitals by word hold back only a bounded look-ahead, so a filter writes as it reads even in a
// word or a line without end: one word of capitals, then a line of words of one letter.
void TestDifferential::streamedCapitalsByWordHoldBackLittle() {
    run::RunInput in;
    in.direction = run::NaTranslateRL;
    in.wordCapitals = true;
    in.srcText = u"Ж"_s.repeated(100'000) + u" "_s + u"Я "_s.repeated(50'000) + u"жук"_s;
    const engine::StandardTable table = engine::defaultStandardTable();
    engine::EngineState state;
    const auto clock = [] { return QTime(1, 0); };
    const run::RunResult whole = run::convertLoaded(in, QTime(1, 0), table, {}, state, nullptr, clock);
    run::StreamingRun streaming(in.direction, table, {}, false, clock, true);
    GatherSink sink;
    const QStringView source(in.srcText);
    for (qsizetype from = 0; from < source.size(); from += 4096) {
        streaming.feed(source.mid(from, 4096), sink);
        QVERIFY(whole.endText.startsWith(sink.text));
        // Every unit converts to at least one: all but the look-ahead has come out.
        QVERIFY(sink.text.size() >= std::min(source.size(), from + 4096) - 400);
    }
    streaming.finish(sink);
    QCOMPARE(sink.text, whole.endText);
}

void TestDifferential::streamedEmptyTextEmitsNothing() {
    run::StreamingRun streaming(run::NaTranslateLR, engine::defaultStandardTable(), {}, true);
    GatherSink sink;
    streaming.feed(QStringView(), sink);
    const run::StreamTotals totals = streaming.finish(sink);
    QVERIFY(totals.empty);
    QVERIFY(sink.text.isEmpty());
    QVERIFY(sink.log.isEmpty());
}

// What a slice decides is emitted by its feed(), so a filter writes as it reads: after each slice
// the output so far is the whole run's beginning, and only the last few units are held back.
void TestDifferential::streamedOutputComesPieceByPiece() {
    QRandomGenerator rng(99);
    run::RunInput in;
    in.direction = run::NaTranslateRL;
    in.srcText = randomString(rng, 60000, 60000);
    in.showLog = true;
    const engine::StandardTable table = engine::defaultStandardTable();
    engine::EngineState state;
    const run::RunResult whole =
        run::convertLoaded(in, QTime(1, 0), table, {}, state, nullptr, [] { return QTime(1, 0); });
    run::StreamingRun streaming(in.direction, table, {}, true, [] { return QTime(1, 0); });
    GatherSink sink;
    const QStringView source(in.srcText);
    for (qsizetype from = 0; from < source.size(); from += 4096) {
        streaming.feed(source.mid(from, 4096), sink);
        QVERIFY(whole.endText.startsWith(sink.text));
        QVERIFY(whole.txtLog.startsWith(sink.log));
        // Every unit converts to at least one: all but the held-back units have come out.
        QVERIFY(sink.text.size() >= std::min(source.size(), from + 4096) - 8);
    }
    streaming.finish(sink);
    QCOMPARE(sink.text, whole.endText);
    QCOMPARE(sink.log, whole.txtLog);
}

QTEST_GUILESS_MAIN(TestDifferential)
#include "tst_differential.moc"
