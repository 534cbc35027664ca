/*
 * Starts runs through RunController on two bare boxes and checks the order in which the display is
 * called, the end is signalled and waiting commands are carried out. To act at a known moment, a
 * test swaps in a clock that blocks at its second reading, waits until the run is held there,
 * calls stop() or hands over commands, and then opens the gate. Display calls and the finished
 * signal are written into one list, so their order relative to each other is checked as well. The
 * engine, the gate and the clock outlive a single test, so init() and cleanup() put them back in
 * order.
 */
#include "TempSettings.h"

#include "mainwindow/RunController.h"
#include "tables/StandardTableStore.h"
#include "widgets/TextBox.h"

#include <QAction>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

using mainwindow::RunController;
using namespace Qt::StringLiterals;

namespace {

/// Writes down what the run shows, in order; progress is left out (it comes at its own rate).
class RecordingDisplay : public mainwindow::RunDisplay {
public:
    QStringList shown;

    void runningChanged(bool on) override { shown << (on ? u"running"_s : u"not running"_s); }
    void showStart(const run::RunStarted&) override { shown << u"start"_s; }
    void showProgress(const run::RunProgress&) override {}
    void showStopped(const run::RunResult&, frmLog::Report) override { shown << u"stopped"_s; }
    void showFinished(const run::RunResult&, frmLog::Report) override { shown << u"finished"_s; }
    // The status up to its first full stop: "Завершено" or "Перевод остановлен".
    void showStatus(const QString& status) override { shown << u"status "_s + status.section(u'.', 0, 0); }
    void showRefusal(const run::RunError&) override { shown << u"refused"_s; }
};

// When a test calls stop(): not at all, while the clock holds the run, or as soon as the result
// box reports that it is filling.
enum class Escape { None, AfterLastStep, WhileResultGoesIn };

} // namespace

// Needed for the enum to serve as a column of test data.
Q_DECLARE_METATYPE(Escape)

class TestRunController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepsOfARun_data();
    void stepsOfARun();
    void commandsWaitInTheOrderGiven_data();
    void commandsWaitInTheOrderGiven();
    void outsideARunCommandsAreCarriedOutAtOnce();

private:
    /// Holds the next run after its last step (the clock's second reading) until opened.
    void holdAfterLastStep() {
        // To be called before start(). fetch_add() returns the count before adding, so the first
        // reading gets 0 and passes, the second gets 1 and blocks, and later ones get 2 or more
        // and pass. A second run started by a waiting command is therefore not held.
        m_calls = 0;
        m_opened = false;
        m_clock = [this] {
            if (m_calls.fetch_add(1) == 1)
                m_gate.acquire();
            return QTime::currentTime();
        };
    }
    // The count rises just before acquire(), so this can be true a moment before the run really
    // blocks. That does no harm: the semaphore remembers an early release and acquire() then
    // passes at once.
    bool heldAfterLastStep() const { return m_calls.load() > 1; }
    // One release answers the one blocked reading. The flag keeps cleanup() from releasing again,
    // which would leave a permit in the gate and let the next hold slip through.
    void open() {
        m_gate.release();
        m_opened = true;
    }
    run::RunInput input(bool showLog = false) const {
        run::RunInput in;
        in.direction = run::NaTranslateLR;
        in.showLog = showLog;
        return in;
    }
    /// The display's list and the controller's ends, in one order.
    void record() {
        // Connected anew for each controller, in init(), and so ahead of the connections a test
        // makes itself.
        connect(m_run.get(), &RunController::finished, this, [this](run::RunOutcome outcome) {
            m_display.shown << u"end "_s + QString::number(int(outcome));
        });
    }
    QStringList& shown() { return m_display.shown; }

    std::unique_ptr<TempSettings> m_settings;
    RecordingDisplay m_display;
    std::unique_ptr<widgets::TextBox> m_source;
    std::unique_ptr<widgets::TextBox> m_result;
    engine::EngineState m_engine;
    engine::StandardTable m_table;
    run::Clock m_clock = run::systemTimeOfDay;
    QSemaphore m_gate;
    // Atomic because the run reads the clock on another thread while the test polls the count.
    std::atomic<int> m_calls{0};
    // True while no run is to be held, so a test that holds none needs nothing opened at its end.
    bool m_opened = true;
    std::unique_ptr<RunController> m_run;
};

void TestRunController::init() {
    m_settings = std::make_unique<TempSettings>();
    tables::SaveDefaultStandardTable();
    m_display.shown.clear();
    m_source = std::make_unique<widgets::TextBox>();
    m_result = std::make_unique<widgets::TextBox>();
    // The engine is shared by all tests, so a stop left by a failed one is cleared here.
    m_engine.StopTrans = 0;
    // Takes away the blocking clock that an earlier test may have put in.
    m_clock = run::systemTimeOfDay;
    m_run = std::make_unique<RunController>(
        m_display, RunController::Window{*m_source, *m_result, m_engine, m_table, m_clock});
    record();
}

void TestRunController::cleanup() {
    // A test that failed while its run was held leaves a thread waiting at the gate; it is let go
    // before the controller is destroyed.
    if (!m_opened)
        open();
    m_run.reset();
    m_source.reset();
    m_result.reset();
    m_settings.reset();
}

// Has to give the same text as the handler in record(), since the expected lists are built with
// it.
static QString endOf(run::RunOutcome outcome) {
    return u"end "_s + QString::number(int(outcome));
}

void TestRunController::stepsOfARun_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("showLog");
    QTest::addColumn<Escape>("escape");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("result"); ///< null: what is in is for the display to empty

    // 17 characters a line, 3,400,000 in all, which leaves time to catch the box while it is
    // filling.
    const QString big = u"Schastje eschjo\r\n"_s.repeated(200'000); // filled in slices
    QTest::newRow("a run shows its start, its result, and once it is all in, its status")
        << u"da"_s << false << Escape::None
        << QStringList{u"running"_s,          u"start"_s,
                       u"finished"_s,         u"not running"_s,
                       u"status Завершено"_s, endOf(run::RunOutcome::Finished)}
        << u"да"_s;
    QTest::newRow("Escape after the last step: the finished run is shown as stopped, never as finished")
        << u"da"_s << false << Escape::AfterLastStep
        << QStringList{u"running"_s,
                       u"start"_s,
                       u"stopped"_s,
                       u"not running"_s,
                       u"status Перевод остановлен"_s,
                       endOf(run::RunOutcome::Stopped)}
        << u"kept"_s; // the window's display empties it
    // "finished" comes first because it is shown when the result starts going in, and "stopped"
    // follows when that is broken off. The null result at the end of the row switches off the
    // comparison of the result box.
    QTest::newRow("Escape while the result goes in: it stops there and the result goes")
        << big << false << Escape::WhileResultGoesIn
        << QStringList{u"running"_s,
                       u"start"_s,
                       u"finished"_s,
                       u"stopped"_s,
                       u"not running"_s,
                       u"status Перевод остановлен"_s,
                       endOf(run::RunOutcome::Stopped)}
        << QString();
    // One character over the limit is the shortest source to be refused, and the report has to be
    // asked for. The list has no "start", and the older text stays in the result box.
    QTest::newRow("a source too large for the report is refused before it starts")
        << QString(run::MaxReportedSourceLength + 1, u'a') << true << Escape::None
        << QStringList{u"running"_s, u"not running"_s, u"refused"_s,
                       endOf(run::RunOutcome::TooLargeForReport)}
        << u"kept"_s;
    // Neither "running" nor a status is shown here; the end signal is all that is told.
    QTest::newRow("an empty source ends at once, saying so in the result box")
        << QString() << false << Escape::None << QStringList{endOf(run::RunOutcome::EmptySource)}
        << u"Нет текста для перевода..."_s;
}

// The order in which the window is told of a run's steps, for each way a run ends.
void TestRunController::stepsOfARun() {
    QFETCH(QString, source);
    QFETCH(bool, showLog);
    QFETCH(Escape, escape);
    QFETCH(QStringList, expected);
    QFETCH(QString, result);

    m_source->setText(source);
    // A marker: finding it afterwards means that the run left the result box alone.
    m_result->setText(u"kept"_s);
    QSignalSpy finished(m_run.get(), &RunController::finished);
    QTimer poll;
    if (escape == Escape::AfterLastStep)
        holdAfterLastStep();
    if (escape == Escape::WhileResultGoesIn) {
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (m_result->filling()) {
                // The timer is stopped first, so that stop() is called once however long the box
                // goes on filling.
                poll.stop();
                m_run->stop();
            }
        });
        poll.start();
    }
    m_run->start(input(showLog));
    if (escape == Escape::AfterLastStep) {
        QTRY_VERIFY_WITH_TIMEOUT(heldAfterLastStep(), 60000);
        // The order matters: the stop is set while the run is still held, so the run meets it
        // after its last step. Opened first, the run could finish before the stop arrived.
        m_run->stop();
        open();
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    // Allows for calls that come after the end, which would make the list longer than expected.
    QTest::qWait(20);
    QCOMPARE(shown(), expected);
    if (!result.isNull())
        QCOMPARE(m_result->text(), result);
    QVERIFY(!m_run->running());
    QVERIFY(m_run->idle());
    // Whatever the end, no stop is left over for the next run.
    QCOMPARE(m_engine.StopTrans.load(), qint16(0));
}

void TestRunController::commandsWaitInTheOrderGiven_data() {
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");

    // "x" waits by waitForRun, "idle x" by whenIdle, "disabled x" comes from a disabled item,
    // "run" starts another run in its turn, "late x" is given by whenIdle as the run's end is told.
    const QString first = endOf(run::RunOutcome::Finished);
    QTest::newRow("in the order given, whichever way each waits")
        << QStringList{u"a"_s, u"idle b"_s, u"c"_s} << QStringList{first, u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("a command of an item disabled by its turn is dropped")
        << QStringList{u"a"_s, u"disabled b"_s, u"c"_s} << QStringList{first, u"a"_s, u"c"_s};
    // The first end lets "a" and "run" through; the new run then holds "b" and "c", so a second
    // end stands before them.
    QTest::newRow("a run started by a waiting command holds the rest until its end")
        << QStringList{u"a"_s, u"run"_s, u"b"_s, u"idle c"_s}
        << QStringList{first, u"a"_s, u"run"_s, endOf(run::RunOutcome::Finished), u"b"_s, u"c"_s};
    // "b" joins the queue only when the end is signalled, by which time "a" and "c" are already in
    // it.
    QTest::newRow("a command given as the run's end is told comes after those given during it")
        << QStringList{u"a"_s, u"late b"_s, u"c"_s} << QStringList{first, u"a"_s, u"c"_s, u"b"_s};
}

void TestRunController::commandsWaitInTheOrderGiven() {
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);

    m_source->setText(u"da"_s);
    holdAfterLastStep();
    QAction disabled;
    disabled.setEnabled(false);
    QStringList done;
    // Connected before the handlers of the "late" commands, so the end is noted ahead of whatever
    // they give.
    connect(m_run.get(), &RunController::finished, this,
            [&](run::RunOutcome outcome) { done << endOf(outcome); });
    m_run->start(input());
    QTRY_VERIFY_WITH_TIMEOUT(heldAfterLastStep(), 60000);

    for (const QString& command : given) {
        // The last word is the name noted down: "idle b" gives "b", and a plain "a" gives "a".
        const QString name = command.section(u' ', -1);
        // The name is copied because it is gone after this turn of the loop, while the command is
        // carried out later.
        auto carryOut = [&, name] {
            done << name;
            if (name == u"run"_s)
                m_run->start(input());
        };
        if (command.startsWith(u"idle "_s)) {
            m_run->whenIdle(carryOut);
        } else if (command.startsWith(u"late "_s)) {
            // Connected for a single signal, so the end of a further run would not give the
            // command again.
            connect(
                m_run.get(), &RunController::finished, this, [&, carryOut] { m_run->whenIdle(carryOut); },
                Qt::SingleShotConnection);
        } else {
            // True means that the controller has taken the command, and it says so for a disabled
            // item too: that one is dropped when its turn comes, not when it is given.
            QVERIFY(m_run->waitForRun(command.startsWith(u"disabled "_s) ? &disabled : nullptr, carryOut));
        }
    }
    QTest::qWait(20);
    // The run is still held, so none of the commands may have been carried out, nor its end told.
    QVERIFY(done.isEmpty());

    open();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), expected.size(), 60000);
    QTest::qWait(20);
    QCOMPARE(done, expected);
    QVERIFY(m_run->idle());
}

void TestRunController::outsideARunCommandsAreCarriedOutAtOnce() {
    bool called = false;
    // False hands the command back: outside a run waitForRun() neither keeps nor calls it, whereas
    // whenIdle() below calls it before returning.
    QVERIFY(!m_run->waitForRun(nullptr, [&] { called = true; }));
    QVERIFY(!called); // left to the caller
    m_run->whenIdle([&] { called = true; });
    QVERIFY(called);
    // Escape outside a run sets no stop for the next one.
    m_run->stop();
    QCOMPARE(m_engine.StopTrans.load(), qint16(0));
}

QTEST_MAIN(TestRunController)
#include "tst_runcontroller.moc"
