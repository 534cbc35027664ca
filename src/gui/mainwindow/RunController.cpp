#include "mainwindow/RunController.h"

#include "run/ReportText.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace mainwindow {

namespace {

// What a run stopped by Escape says, whether its worker stopped or had got to the end first.
const QString StoppedStatus = run::texts::toString(run::texts::Stopped);

} // namespace

/// Carries what the run reports on its worker thread over to the window's thread.
class RunController::Forwarder : public run::RunObserver {
public:
    explicit Forwarder(RunController* controller) : m_controller(controller) {}

    void started(const run::RunStarted& s) override {
        QMetaObject::invokeMethod(
            m_controller,
            [c = m_controller, s] {
                c->m_reportHeader = s.reportHeader;
                c->m_display.showStart(s);
            },
            Qt::QueuedConnection);
    }
    void progress(const run::RunProgress& p) override {
        QMetaObject::invokeMethod(
            m_controller,
            [c = m_controller, p] {
                if (c->running())
                    c->m_display.showProgress(p);
            },
            Qt::QueuedConnection);
    }

private:
    RunController* m_controller;
};

RunController::RunController(RunDisplay& display, Window window, QObject* parent)
    : QObject(parent), m_display(display), m_window(window), m_forwarder(std::make_unique<Forwarder>(this)) {
    connect(&m_watcher, &QFutureWatcher<Done>::finished, this, &RunController::workerEnded);
}

RunController::~RunController() {
    // The worker reads the stop flag: it must be done before the window goes.
    m_waiting.clear();
    if (m_watcher.isRunning()) {
        m_window.engine.StopTrans = 1;
        m_watcher.waitForFinished();
    }
}

void RunController::setRunning(bool on) {
    m_running = on;
    m_display.runningChanged(on);
}

void RunController::start(run::RunInput input) {
    if (m_window.source.isEmpty()) {
        base::Expected<run::RunResult, run::RunError> empty = run::RunTranslation(input, m_window.engine);
        end(std::move(empty).value(), {}, {});
        return;
    }

    // A stop asked for after the last run ended must not end this one.
    m_window.engine.StopTrans = 0;
    setRunning(true);
    // A selection of everything is the text itself, taken with it below; another selection is
    // small enough to read now.
    m_sourceIsSelection = m_window.source.selectsAll();
    if (!m_sourceIsSelection)
        input.selectedText = m_window.source.selectedText();
    m_starting = std::move(input);
    // After an edit, reading a long text would hold the window: it is read a slice at a time,
    // the boxes taking no edits meanwhile.
    if (m_window.source.textAtHand()) {
        startWorker();
    } else {
        connect(&m_window.source, &widgets::TextBox::textRead, this, &RunController::startWorker,
                Qt::SingleShotConnection);
        m_window.source.readText();
    }
}

void RunController::startWorker() {
    if (!m_starting)
        return;
    run::RunInput input = std::move(*m_starting);
    m_starting.reset();
    input.srcText = m_window.source.text();
    if (m_sourceIsSelection)
        input.selectedText = input.srcText;
    // The worker has its own copies of everything but the stop flag, which it only reads.
    m_workerBusy = true;
    m_watcher.setFuture(QtConcurrent::run([input = std::move(input), &stop = m_window.engine,
                                           observer = m_forwarder.get(), clock = m_window.clock] {
        Done done{run::RunTranslation(input, stop, observer, clock), {}, {}};
        if (done.run) {
            done.report = frmLog::prepareReport(done.run->txtLog);
            if (done.run->outcome == run::RunOutcome::Finished)
                done.result = widgets::TextBox::prepare(done.run->endText);
        }
        return done;
    }));
}

void RunController::workerEnded() {
    if (!m_workerBusy)
        return;
    m_workerBusy = false;
    // A future cancelled before its task began carries no result: the run did not take place.
    if (m_watcher.isCanceled() || m_watcher.future().resultCount() == 0) {
        setRunning(false);
        m_window.engine.StopTrans = 0;
        done(run::RunOutcome::Stopped);
        return;
    }
    Done finished = m_watcher.future().takeResult();
    if (!finished.run) {
        refuse(finished.run.error());
        return;
    }
    run::RunResult result = std::move(finished.run).value();
    // Escape came after the worker's last look at the stop flag: the run stops all the same.
    if (result.outcome == run::RunOutcome::Finished && m_window.engine.StopTrans == 1) {
        end(stoppedResult(std::move(result)), {}, {});
        return;
    }
    end(std::move(result), std::move(finished.report), std::move(finished.result));
}

run::RunResult RunController::stoppedResult(run::RunResult finished) {
    run::RunResult stopped;
    stopped.outcome = run::RunOutcome::Stopped;
    stopped.status = StoppedStatus;
    stopped.reportWritten = false; // the report keeps its header, as after any stop
    stopped.showLog = finished.showLog;
    stopped.StandardTable = std::move(finished.StandardTable);
    return stopped;
}

void RunController::stop() {
    if (!m_running)
        return;
    m_window.engine.StopTrans = 1;
    // A result going in stops there. This is done at once, before the window's message, whose
    // own event loop would let the rest go in meanwhile.
    if (m_resultGoingIn) {
        disconnect(m_resultFilled);
        m_resultGoingIn = false;
        // The report shown with the result goes too: a stopped run's report has no end.
        run::RunResult stopped = stoppedResult({});
        stopped.reportWritten = true;
        end(std::move(stopped), frmLog::prepareReport(m_reportHeader), {});
    }
}

void RunController::refuse(const run::RunError& error) {
    setRunning(false);
    m_window.engine.StopTrans = 0;
    m_display.showRefusal(error);
    done(run::RunOutcome::TooLargeForReport);
}

void RunController::end(run::RunResult result, frmLog::Report report, widgets::TextBox::Prepared prepared) {
    if (result.StandardTable)
        m_window.standardTable = std::move(*result.StandardTable);
    switch (result.outcome) {
    case run::RunOutcome::EmptySource:
        m_window.result.setText(result.endText);
        break;
    case run::RunOutcome::TooLargeForReport: // only the console program's entry gives it
        break;
    case run::RunOutcome::Stopped:
        m_display.showStopped(result, std::move(report));
        setRunning(false);
        m_window.engine.StopTrans = 0;
        m_display.showStatus(result.status);
        break;
    case run::RunOutcome::Finished:
        m_display.showFinished(result, std::move(report));
        // A long result goes in a slice at a time; the run is over once it is all in. Escape
        // meanwhile stops it (stop).
        m_resultGoingIn = true;
        m_resultFilled = connect(
            &m_window.result, &widgets::TextBox::filled, this,
            [this, status = result.status] {
                m_resultGoingIn = false;
                setRunning(false);
                m_display.showStatus(status);
                done(run::RunOutcome::Finished);
            },
            Qt::SingleShotConnection);
        m_window.result.fillText(std::move(prepared));
        return;
    }
    done(result.outcome);
}

void RunController::done(run::RunOutcome outcome) {
    emit finished(outcome);
    QMetaObject::invokeMethod(
        this, [this] { m_waiting.carryOut([this] { return !m_running; }); }, Qt::QueuedConnection);
}

bool RunController::waitForRun(QAction* from, std::function<void()> command) {
    if (!m_running)
        return false;
    m_waiting.add(from, std::move(command));
    return true;
}

void RunController::whenIdle(std::function<void()> command) {
    if (idle())
        command();
    else
        m_waiting.add(nullptr, std::move(command));
}

} // namespace mainwindow
