/*
 * Runs whole conversions and compares result text, report, status and progress values with exact
 * expectations. Before each test, init sets up temporary settings with the default table and
 * clears the stop flag, because the engine state lives as long as the test object. Many tests go
 * through runText, which builds the input and a clock with two readings, and then through run,
 * which turns a refusal into a test failure. The comparison of watched and unwatched runs calls
 * convertLoaded with tables built in the test, so the stored table plays no part there.
 */
#include "ReferenceRun.h"
#include "TempSettings.h"

#include "engine/StandardTable.h"
#include "kernels/Dispatch.h"
#include "run/TranslationRun.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"
#include "text/Composition.h"

#include <QTest>

#include <memory>

using run::NaTranslateLR;
using run::NaTranslateRL;

namespace {

// The 62 units shrink to 55: sh, jo, ja, ch and ju each save one unit and sch saves two. The word
// etih comes out with a plain е, since e does not give э.
const QString Sample = QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n");

// Fields not set here keep their defaults. Tests that need a selection, visible progress or a
// table of their own set them on the returned value.
run::RunInput input(const QString& text, const QString& direction, bool report = false) {
    run::RunInput in;
    in.srcText = text;
    in.direction = direction;
    in.showLog = report;
    return in;
}

// Keeps only the latest values it was given, plus call counts, so a test can see how a run ended
// but not the steps in between.
class Recorder : public run::RunObserver {
public:
    void started(const run::RunStarted& s) override {
        start = s;
        ++startedCalls;
    }
    void progress(const run::RunProgress& p) override {
        last = p;
        ++progressCalls;
    }
    run::RunStarted start;
    run::RunProgress last;
    int startedCalls = 0;
    int progressCalls = 0;
};

} // namespace

class TestTranslationRun : public QObject {
    Q_OBJECT
private slots:
    void scalarRunsUseNoVectorKernel();
    void init();
    void cleanup();

    void sampleSentence();
    void reportOfFiveCharacters();
    void conversions_data();
    void conversions();
    void reportLines_data();
    void reportLines();
    void emptySource();
    void reportOffLeavesOnlyTheEnd();
    void selectionRule_data();
    void selectionRule();
    void progressMaximum_data();
    void progressMaximum();
    void progressReportsLastStep();
    void reloadsTheTableFromTheStore();
    void missingLetterLoadsAsNo();
    void stopEndsWithoutResult();
    void elapsedAcrossMidnight();
    void refusesHugeReport();
    void decomposedLettersAreComposed();
    void decomposedLettersWatchedOrNot_data();
    void decomposedLettersWatchedOrNot();

private:
    // Both default times are equal, so the status shows 00:00:00 elapsed unless a test passes its
    // own times.
    run::RunResult runText(const QString& text, const QString& direction, bool report = false,
                           QTime start = QTime(12, 0, 0), QTime end = QTime(12, 0, 0));
    /// A run that is expected to start; its refusal fails the test.
    run::RunResult run(const run::RunInput& in, run::RunObserver* observer = nullptr,
                       const run::Clock& clock = run::systemTimeOfDay);
    // Renewed in init and dropped in cleanup, so that letters changed in the store by one test do
    // not reach the next.
    std::unique_ptr<TempSettings> m_settings;
    // One state serves all tests of the class, so a stop flag left set would end the runs of the
    // next test too.
    engine::EngineState m_engine;
};

void TestTranslationRun::init() {
    // The temporary settings must be in place before the default table is saved, or the table
    // would go to whatever store was active before.
    m_settings = std::make_unique<TempSettings>();
    tables::SaveDefaultStandardTable();
    m_engine.StopTrans = 0;
}

void TestTranslationRun::cleanup() {
    m_settings.reset();
}

run::RunResult TestTranslationRun::runText(const QString& text, const QString& direction, bool report,
                                           QTime start, QTime end) {
    bool first = true;
    // The first reading gives the start time and each later one the end time, however often the
    // run asks. The lambda refers to locals of this method, which is enough because the run is
    // over before they go out of scope.
    run::Clock clock = [&] {
        const QTime t = first ? start : end;
        first = false;
        return t;
    };
    return run(input(text, direction, report), nullptr, clock);
}

run::RunResult TestTranslationRun::run(const run::RunInput& in, run::RunObserver* observer,
                                       const run::Clock& clock) {
    auto r = run::RunTranslation(in, m_engine, observer, clock);
    if (!r) {
        // qFail records the failure but does not leave the calling test, which goes on with an
        // empty result. Its later checks may therefore fail as well; the first message is the one
        // that counts.
        QTest::qFail("the run was refused", __FILE__, __LINE__);
        return {};
    }
    // The result is moved out of the local, which saves copying its long texts.
    return std::move(r).value();
}

void TestTranslationRun::sampleSentence() {
    const run::RunResult r = runText(Sample, NaTranslateLR);
    QCOMPARE(Sample.size(), 62);
    QCOMPARE(r.outcome, run::RunOutcome::Finished);
    QCOMPARE(r.endText, QStringLiteral("Съешь ещё етих мягких французских булок, да выпей чаю\r\n"));
    QCOMPARE(r.endText.size(), 55);
    QCOMPARE(r.status, QStringLiteral("Завершено. Исх. симв: 62, кон. символов: 55 за 00:00:00 сек."));
}

void TestTranslationRun::reportOfFiveCharacters() {
    const QTime t(9, 5, 7);
    // The five characters make three steps, Sch, the space and 1, and so three report lines and a
    // result of three characters.
    const run::RunResult r = runText(QStringLiteral("Sch 1"), NaTranslateLR, true, t, t);
    QCOMPARE(r.endText, QStringLiteral("Щ 1"));
    const QString time = run::timeText(t);
    QCOMPARE(r.txtLog, QStringLiteral("Отчет о переводе!\r\nНачало: ") + time +
                           QStringLiteral("\r\nSch = Щ      -  OK\r\nПробел - далее\r\n"
                                          "1 - символ не найден, оставлен без перевода\r\nОкончание: ") +
                           time);
    QCOMPARE(r.status, QStringLiteral("Завершено. Исх. симв: 5, кон. символов: 3 за 00:00:00 сек."));
    // Checks that the minute 5 is written with its leading zero, without fixing the rest of the
    // time format.
    QVERIFY(time.contains(QStringLiteral("05")));
}

void TestTranslationRun::conversions_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString lr = NaTranslateLR;
    const QString rl = NaTranslateRL;
    QTest::newRow("sch in one step") << lr << "sch"
                                     << "щ";
    // Here sh is taken first and ch follows, giving two letters; only sch without the inner h is a
    // single step to щ.
    QTest::newRow("shch is ш then ч") << lr << "shch"
                                      << "шч";
    QTest::newRow("s c z") << lr << "scz"
                           << "сцз";
    QTest::newRow("digraphs") << lr << "zh ch ja ju jo"
                              << "ж ч я ю ё";
    QTest::newRow("j alone, je") << lr << "j je"
                                 << "й йе";
    QTest::newRow("e never gives э") << lr << "e"
                                     << "е";
    // One source letter gives two result letters here, so a result can be longer than its source.
    QTest::newRow("x and q") << lr << "x q xa"
                             << "кс кв кса";
    QTest::newRow("w") << lr << "w"
                       << "в";
    // Both letters of the result become capitals, not just the first, even when a small letter
    // follows.
    QTest::newRow("capital X") << lr << "Xa"
                               << "КСа";
    // The case of the first letter decides for the whole group: Jo and JO both give Ё, while jO
    // gives ё.
    QTest::newRow("jo Jo JO jO") << lr << "jo Jo JO jO"
                                 << "ё Ё Ё ё";
    QTest::newRow("Sch SCH SCh sCH") << lr << "Sch SCH SCh sCH"
                                     << "Щ Щ Щ щ";
    QTest::newRow("Zh") << lr << "Zh"
                        << "Ж";
    // The apostrophe has no case, so its ь stays small even between two capitals.
    QTest::newRow("grave and apostrophe never capitals") << lr << "S'E"
                                                         << "СьЕ";
    QTest::newRow("grave accent") << lr << "`"
                                  << "ъ";
    QTest::newRow("unmatched capital Cyrillic stays") << lr << "Ж"
                                                      << "Ж";
    QTest::newRow("no case passes") << lr << "5 ,\r\n"
                                    << "5 ,\r\n";
    QTest::newRow("ends on capital A") << lr << "bA"
                                       << "бА";
    // The character outside the basic plane is two UTF-16 units. Both must pass unchanged and
    // together, although the walk converts the letters on either side.
    QTest::newRow("surrogate pair passes")
        << lr << QString::fromUcs4(U"a\U0001F600b") << QString::fromUcs4(U"а\U0001F600б");
    QTest::newRow("щ") << rl << "щ"
                       << "sch";
    // A capital turns the whole group into capitals, so the result is SCHuka and not Schuka.
    QTest::newRow("Щука") << rl << "Щука"
                          << "SCHuka";
    QTest::newRow("ё Ё ж") << rl << "ё Ё ж"
                           << "jo JO zh";
    QTest::newRow("hard and soft sign") << rl << "ъь"
                                        << "`'";
    // Both letters give e, so the way back cannot tell them apart.
    QTest::newRow("е and э") << rl << "еэ"
                             << "ee";
    QTest::newRow("сх") << rl << "сх"
                        << "sh";
    QTest::newRow("latin and punctuation pass") << rl << "A b, 5!"
                                                << "A b, 5!";
    // Taken with the row for сх above, this shows that the conversion is not reversible: сх
    // becomes sh, and sh comes back as ш.
    QTest::newRow("round trip of сх is ш") << lr << "sh"
                                           << "ш";
}

void TestTranslationRun::conversions() {
    QFETCH(QString, direction);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(runText(text, direction).endText, expected);
}

void TestTranslationRun::reportLines_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lines");
    const QString lr = NaTranslateLR;
    const QString rl = NaTranslateRL;
    // The report shows the single S as a small s while the result keeps its capital. A group of
    // several letters, as in the next row, is shown with its source case.
    QTest::newRow("capital S in mid-text") << lr << "aSa"
                                           << "a = а      -  OK\r\ns = С      -  OK\r\na = а      -  OK\r\n";
    QTest::newRow("Sch group as in the source") << lr << "Scha"
                                                << "Sch = Щ      -  OK\r\na = а      -  OK\r\n";
    QTest::newRow("upper-case Cyrillic in Latin text") << lr << "Жa"
                                                       << "ж = Ж      -  OK\r\na = а      -  OK\r\n";
    QTest::newRow("lower-case Cyrillic not found") << lr << "ж"
                                                   << "ж - символ не найден, оставлен без перевода\r\n";
    // The final A is shown as a capital, unlike the S in the middle of aSa, which is shown small.
    QTest::newRow("last capital A taken from the source") << lr << "bA"
                                                          << "b = б      -  OK\r\nA = А      -  OK\r\n";
    QTest::newRow("last lower a taken from the source") << lr << "ba"
                                                        << "b = б      -  OK\r\na = а      -  OK\r\n";
    QTest::newRow("x is one step") << lr << "X"
                                   << "x = КС      -  OK\r\n";
    QTest::newRow("two last characters as one group") << lr << "Zh"
                                                      << "Zh = Ж      -  OK\r\n";
    QTest::newRow("space in Latin text") << lr << " "
                                         << "Пробел - далее\r\n";
    // The control characters go into the report raw, so each of these lines contains a line break
    // character of its own before the text.
    QTest::newRow("line break in Latin text") << lr << "\r\n"
                                              << "\r - символ не найден, оставлен без перевода\r\n"
                                                 "\n - символ не найден, оставлен без перевода\r\n";
    QTest::newRow("Щ in Cyrillic text") << rl << "Щ"
                                        << "щ = SCH      -  OK\r\n";
    // Only Latin text has a special wording for a space. Here the space itself is printed and then
    // reported as not found.
    QTest::newRow("space in Cyrillic text") << rl << " "
                                            << "  - символ не найден\r\n";
}

void TestTranslationRun::reportLines() {
    QFETCH(QString, direction);
    QFETCH(QString, text);
    QFETCH(QString, lines);
    const QTime t(10, 0, 0);
    const QString time = run::timeText(t);
    const run::RunResult r = runText(text, direction, true, t, t);
    // The same time is used for start and end, so the header and the closing line can be built
    // around the expected lines from one string.
    QCOMPARE(r.txtLog, QStringLiteral("Отчет о переводе!\r\nНачало: ") + time + QStringLiteral("\r\n") +
                           lines + QStringLiteral("Окончание: ") + time);
}

void TestTranslationRun::emptySource() {
    // The report is asked for, yet an empty source must not write one. The message goes into the
    // result text and the status stays empty.
    const run::RunResult r = runText(QString(), NaTranslateLR, true);
    QCOMPARE(r.outcome, run::RunOutcome::EmptySource);
    QCOMPARE(r.endText, QStringLiteral("Нет текста для перевода..."));
    QVERIFY(!r.reportWritten);
    QVERIFY(r.status.isEmpty());
}

void TestTranslationRun::reportOffLeavesOnlyTheEnd() {
    const QTime t(23, 1, 2);
    const run::RunResult r = runText(QStringLiteral("abc"), NaTranslateLR, false, t, t);
    // With the report off the log is still written, but it holds only the closing line, with no
    // header and no step lines.
    QVERIFY(r.reportWritten);
    QCOMPARE(r.txtLog, QStringLiteral("Окончание: ") + run::timeText(t));
}

void TestTranslationRun::selectionRule_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("transSelect");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("status");
    // The selection replaces the source only when the switch is on and the selection is not empty;
    // the other two rows each break one of these conditions and convert all of abv. The space at
    // the end of the status text keeps a count of 2 from matching 20 or more.
    QTest::newRow("selection, switch on") << "ab" << true << "аб"
                                          << "Исх. симв: 2, кон. символов: 2 ";
    QTest::newRow("selection, switch off") << "ab" << false << "абв"
                                           << "Исх. симв: 3, кон. символов: 3 ";
    QTest::newRow("no selection, switch on") << "" << true << "абв"
                                             << "Исх. симв: 3, кон. символов: 3 ";
}

void TestTranslationRun::selectionRule() {
    QFETCH(QString, selected);
    QFETCH(bool, transSelect);
    QFETCH(QString, expected);
    QFETCH(QString, status);
    run::RunInput in = input(QStringLiteral("abv"), NaTranslateLR);
    in.selectedText = selected;
    in.transSelect = transSelect;
    const run::RunResult r = run(in);
    QCOMPARE(r.endText, expected);
    QVERIFY2(r.status.contains(status), qPrintable(r.status));
}

void TestTranslationRun::progressMaximum_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maximum");
    // The range starts at 1, so a maximum of 1 would leave it without extent. From two characters
    // on, the maximum in these rows is the source length.
    QTest::newRow("one character gives 2") << "a" << 2;
    QTest::newRow("two characters") << "ab" << 2;
    QTest::newRow("five characters") << "abcde" << 5;
}

void TestTranslationRun::progressMaximum() {
    QFETCH(QString, text);
    QFETCH(int, maximum);
    Recorder rec;
    run::RunInput in = input(text, NaTranslateLR);
    in.visibleProcess = true;
    const run::RunResult r = run(in, &rec);
    QCOMPARE(r.progressMaximum, maximum);
    QCOMPARE(rec.start.progressMaximum, maximum);
    QCOMPARE(rec.start.progressMinimum, 1);
    QVERIFY(rec.start.showProgress);
}

void TestTranslationRun::progressReportsLastStep() {
    Recorder rec;
    run::RunInput in = input(QStringLiteral("abSch"), NaTranslateLR);
    in.visibleProcess = true;
    run(in, &rec);
    QCOMPARE(rec.startedCalls, 1);
    QCOMPARE(rec.start.status, QStringLiteral("Идет кодирование/декодирование, подождите..."));
    // How often a run reports is left open; only the values of the last report are fixed.
    QVERIFY(rec.progressCalls >= 1);
    // The value counts steps, not characters: the five characters of abSch end at 3. The source
    // panel shows a small s for the group, the result panel its converted letter.
    QCOMPARE(rec.last.value, 3); // a, b, Sch
    QCOMPARE(rec.last.panel5, QStringLiteral("s"));
    QCOMPARE(rec.last.panel6, QStringLiteral("Щ"));

    Recorder quiet;
    // The observer is still passed in, so this shows that the switch in the input, not the mere
    // presence of an observer, turns progress on.
    in.visibleProcess = false;
    run(in, &quiet);
    QCOMPARE(quiet.progressCalls, 0);
    QVERIFY(!quiet.start.showProgress);
}

void TestTranslationRun::reloadsTheTableFromTheStore() {
    // The spaces around the stored value show that the run receives the trimmed text.
    settings::SaveRegString(settings::Company, settings::SectionSymbols, QStringLiteral("а"),
                            QStringLiteral("  qa  "));
    run::RunInput in = input(QStringLiteral("qa"), NaTranslateLR);
    // A table value handed in by the caller. The run must replace it with the stored one in its
    // result and leave this input as it was.
    in.StandardTable[0] = QStringLiteral("zzz");
    // "qa" starts with q, which the fixed rule takes first, so а is never produced from it.
    const run::RunResult r = run(in);
    // The q gives кв, and the a left over matches nothing, because а is now stored as qa. It
    // therefore passes through as a Latin letter.
    QCOMPARE(r.endText, QStringLiteral("квa"));
    QVERIFY(r.StandardTable.has_value());
    QCOMPARE(r.StandardTable->at(0), QStringLiteral("qa"));
    QCOMPARE(in.StandardTable[0], QStringLiteral("zzz"));
    // In the other direction no fixed rule comes first, so the stored value is used as a whole.
    QCOMPARE(runText(QStringLiteral("а"), NaTranslateRL).endText, QStringLiteral("qa"));
}

void TestTranslationRun::missingLetterLoadsAsNo() {
    settings::SaveRegString(settings::Company, settings::SectionSymbols, QStringLiteral("б"), QString());
    // An empty stored value loads as No, which is then used like any other value: the capital
    // letter makes it NO, the small one leaves it as No.
    QCOMPARE(runText(QStringLiteral("Бб"), NaTranslateRL).endText, QStringLiteral("NONo"));
}

void TestTranslationRun::stopEndsWithoutResult() {
    // The flag is set before the run begins, so the run stops without a result text. Its report
    // has the header but no closing line.
    m_engine.StopTrans = 1;
    const run::RunResult r = runText(QStringLiteral("abc"), NaTranslateLR, true);
    QCOMPARE(r.outcome, run::RunOutcome::Stopped);
    QCOMPARE(r.status, QStringLiteral("Перевод остановлен."));
    QVERIFY(r.endText.isEmpty());
    QVERIFY(!r.txtLog.contains(QStringLiteral("Окончание")));
    QVERIFY(r.txtLog.startsWith(QStringLiteral("Отчет о переводе!")));
    // The run leaves the flag set, so whoever starts the next run must clear it first, as the next
    // line does.
    QCOMPARE(m_engine.StopTrans.load(), 1);
    m_engine.StopTrans = 0;
    QCOMPARE(runText(QStringLiteral("abc"), NaTranslateLR).endText, QStringLiteral("абц"));
}

void TestTranslationRun::elapsedAcrossMidnight() {
    // An end time before the start time counts as the next day: 2 seconds to midnight and 60 after
    // it give 00:01:02.
    const run::RunResult r =
        runText(QStringLiteral("a"), NaTranslateLR, false, QTime(23, 59, 58), QTime(0, 1, 0));
    QVERIFY2(r.status.endsWith(QStringLiteral(" за 00:01:02 сек.")), qPrintable(r.status));
    // A span of more than twelve hours must keep its hour count: from 01:00:00 to 13:02:03 is
    // 12:02:03, not 00:02:03.
    const run::RunResult h =
        runText(QStringLiteral("a"), NaTranslateLR, false, QTime(1, 0, 0), QTime(13, 2, 3));
    QVERIFY2(h.status.endsWith(QStringLiteral(" за 12:02:03 сек.")), qPrintable(h.status));
}

void TestTranslationRun::refusesHugeReport() {
    // One unit above the limit, which is the smallest source that has to be refused.
    const QString huge(run::MaxReportedSourceLength + 1, QLatin1Char('a'));
    // Called directly, because the helper run would count the expected refusal as a failure.
    const auto r = run::RunTranslation(input(huge, NaTranslateLR, true), m_engine);
    QVERIFY(!r.has_value());
    QCOMPARE(r.error().kind, run::RunError::Kind::TooLargeForReport);
    QCOMPARE(r.error().sourceLength, huge.size());
    // The limit applies only to runs with a report. Without one the same text converts, and as
    // each a gives one а, the length stays equal.
    QCOMPARE(runText(huge, NaTranslateLR, false).endText.size(), huge.size());
}

void TestTranslationRun::decomposedLettersAreComposed() {
    // "Й" copied as "И" + U+0306 (NFD) converts as "Й" would, and the status counts the composed
    // source: 10 characters, not 11.
    const QString nfc = QStringLiteral("Йошкар-Ола");
    const QString nfd = nfc.normalized(QString::NormalizationForm_D);
    // Only Й splits into two units here, which makes 11 out of 10.
    QCOMPARE(nfd.size(), 11);
    const run::RunResult r = runText(nfd, NaTranslateRL);
    QCOMPARE(r.endText, QStringLiteral("Joshkar-Ola"));
    QCOMPARE(r.endText, runText(nfc, NaTranslateRL).endText);
    QCOMPARE(r.sourceLength, 10);
    // The result has 11 characters from 10 because ш gives sh; this 11 has nothing to do with the
    // length of the decomposed source.
    QVERIFY2(r.status.startsWith(QStringLiteral("Завершено. Исх. симв: 10, кон. символов: 11 ")),
             qPrintable(r.status));
    // "ё" as "е" + U+0308 too; a Latin letter keeps its mark.
    QCOMPARE(runText(QStringLiteral("е\u0308ж"), NaTranslateRL).endText,
             runText(QStringLiteral("ёж"), NaTranslateRL).endText);
    // The e itself converts, and the accent after it must still be the last unit of the result.
    QCOMPARE(runText(QStringLiteral("e\u0301"), NaTranslateLR).endText.right(1), QStringLiteral("\u0301"));
}

// A run that someone watches composes its text before it starts; any other composes it when its
// walk meets the first decomposed letter, and walks again. Both must give what a run of the
// composed text gives, wherever that letter stands: after blocks of ASCII text, across chunks of
// the walk, at the end, or inside a step of the additional table.
void TestTranslationRun::decomposedLettersWatchedOrNot_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("report");
    QTest::addColumn<QString>("text");
    const QString latin = QStringLiteral("Shchuka zhila-byla v reke. ");
    QString prose;
    // The sentence has 27 units, so the loop ends at 334 copies and 9018 units, enough for cases
    // on both sides of unit 4096.
    while (prose.size() < 9000)
        prose += latin;
    const QString letter = QStringLiteral("и\u0306");
    // The report rows below pick entries 2 and 8 by position, so a case inserted before them would
    // silently change what those rows test. In the entry with 4095 units in front, the letter
    // stands at unit 4095 and its mark at 4096, so a boundary there falls between the two; with
    // 4097 units in front both lie behind it.
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"first unit", QStringLiteral("е\u0308") + prose},
        {"after a block", prose.left(64) + letter + prose},
        {"within ASCII blocks", prose.left(1000) + letter + prose.left(3000)},
        {"across a chunk", prose.left(4095) + letter + prose},
        {"after a chunk", prose.left(4097) + letter + prose.left(200)},
        {"last units", prose + letter},
        {"a mark alone, then one after a letter", QStringLiteral("\u0306") + prose + letter + prose.left(10)},
        {"no letter before its mark", prose + QStringLiteral("\u0306")},
        // The step of the key at unit 63 of a block would consume the letter and its mark.
        {"inside a key", QString(63, u'a') + QStringLiteral("xyzи\u0306") + prose.left(100)},
    };
    // Each text runs in both directions that take Latin input here, giving 18 rows from the nine
    // entries.
    for (const auto& t : texts) {
        QTest::addRow("Latin to Cyrillic, %s", t.name) << NaTranslateLR << false << t.text;
        QTest::addRow("additional table, %s", t.name) << QStringLiteral("Table") << false << t.text;
    }
    QTest::newRow("Latin to Cyrillic, report") << NaTranslateLR << true << texts[2].text;
    QTest::newRow("additional table, report") << QStringLiteral("Table") << true << texts[8].text;
    QTest::newRow("Cyrillic to Latin")
        << NaTranslateRL << false << QStringLiteral("Щука ") + letter + QStringLiteral("од");
    // The letter comes after 5000 units that each give a report line, so a second walk must also
    // discard the report lines written by the first.
    QTest::newRow("Cyrillic to Latin, report") << NaTranslateRL << true << QString(5000, u'ж') + letter;
}

void TestTranslationRun::decomposedLettersWatchedOrNot() {
    QFETCH(QString, direction);
    QFETCH(bool, report);
    QFETCH(QString, text);
    const engine::StandardTable table = engine::defaultStandardTable();
    engine::AdditionalTable additional;
    // Both spellings of the same key are present with different values. Composed text matches the
    // second key and gives 2, so a 1 in the result would show that the decomposed text had been
    // converted.
    additional.keys = {QStringLiteral("xyzи\u0306"), QStringLiteral("xyzй"), QStringLiteral("sh"),
                       QStringLiteral("a")};
    // Values of up to three units: the block kernels take such steps themselves.
    additional.values = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("ш"), QStringLiteral("а")};
    // Keys and values belong together by index, and the count is taken from the keys, so both
    // lists must have the same length.
    additional.count = qint32(additional.keys.size());
    additional.AddDirection = 1;
    run::RunInput in = input(text, direction, report);
    // A fixed time makes the closing line and the elapsed time equal in all three runs, which lets
    // whole logs and statuses be compared.
    const auto clock = [] { return QTime(12, 0, 0); };
    Recorder watcher;
    const run::RunResult watched =
        run::convertLoaded(in, QTime(12, 0, 0), table, additional, m_engine, &watcher, clock);
    const run::RunResult unwatched =
        run::convertLoaded(in, QTime(12, 0, 0), table, additional, m_engine, nullptr, clock);
    // The third run is the reference. Its text is composed beforehand, so the run itself has
    // nothing left to compose.
    in.srcText = text::composedCyrillic(text);
    const run::RunResult composed =
        run::convertLoaded(in, QTime(12, 0, 0), table, additional, m_engine, nullptr, clock);
    for (const run::RunResult* r : {&watched, &unwatched}) {
        QCOMPARE(r->endText, composed.endText);
        QCOMPARE(r->txtLog, composed.txtLog);
        QCOMPARE(r->status, composed.status);
        QCOMPARE(r->sourceLength, composed.sourceLength);
        QCOMPARE(r->progressMaximum, composed.progressMaximum);
    }
    // The maximum announced at the start must already count the composed text, since an observer
    // has been told it before the walk begins.
    QCOMPARE(watcher.start.progressMaximum, composed.progressMaximum);
}

// The tests registered again with TAVROLIN_KERNEL=scalar must really run the plain paths.
void TestTranslationRun::scalarRunsUseNoVectorKernel() {
    // An unset variable reads as empty and so skips the test as well; only the exact word scalar
    // makes it check.
    if (qgetenv("TAVROLIN_KERNEL") != "scalar")
        QSKIP("the vector kernels are on in this run");
    QVERIFY(!kernels::chosen().avx2);
    QVERIFY(!kernels::chosen().ssse3);
}

// The generated main creates a core application without a GUI.
QTEST_GUILESS_MAIN(TestTranslationRun)
#include "tst_translationrun.moc"
