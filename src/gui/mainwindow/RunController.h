#pragma once

#include "engine/Engine.h"
#include "engine/StandardTable.h"
#include "mainwindow/WaitingCommands.h"
#include "report/frmLog.h"
#include "run/TranslationRun.h"
#include "widgets/TextBox.h"

#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QAction;

namespace mainwindow {

/// What a run shows in its window as it goes. RunController calls these on the window's thread,
/// in the order a run takes: runningChanged(true), showStart, showProgress..., then for its end
/// showStopped or showFinished, runningChanged(false) and showStatus; or showRefusal alone.
class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    /// A run has begun or is over: while on, the boxes take no edits and the run's commands stay
    /// available so that they can be given (they wait for the run's end).
    virtual void runningChanged(bool on) = 0;
    virtual void showStart(const run::RunStarted& started) = 0;
    virtual void showProgress(const run::RunProgress& progress) = 0;
    /// The run stopped; `report` is what the report window shows where `result.reportWritten`.
    virtual void showStopped(const run::RunResult& result, frmLog::Report report) = 0;
    /// The run finished; its result is about to go into the result box.
    virtual void showFinished(const run::RunResult& result, frmLog::Report report) = 0;
    /// The run is over, with this status.
    virtual void showStatus(const QString& status) = 0;
    /// The run was refused before it began; `runningChanged(false)` came first.
    virtual void showRefusal(const run::RunError& error) = 0;
};

/// The run in the window: starts it (F5) on a worker thread once the source box's text is at
/// hand, carries its start and progress over to the window, stops it (Escape) wherever it is,
/// puts its result into the result box a slice at a time, and keeps the commands given meanwhile
/// until it has ended, carrying them out then in the order given.
class RunController : public QObject {
    Q_OBJECT

public:
    /// What of the window a run reads and writes; it outlives the controller.
    struct Window {
        widgets::TextBox& source;
        widgets::TextBox& result;
        engine::EngineState& engine;          ///< holds StopTrans, the one value the worker reads
        engine::StandardTable& standardTable; ///< takes the table a run reloaded
        const run::Clock& clock;              ///< read at the start of each run
    };

    RunController(RunDisplay& display, Window window, QObject* parent = nullptr);
    /// Stops a run in progress and waits for its worker; the commands waiting are dropped.
    ~RunController() override;

    bool running() const { return m_running; }
    /// No run in progress and no command waiting for its turn.
    bool idle() const { return !m_running && m_waiting.empty(); }

    /// Starts a run of `input`, whose source (srcText, selectedText) is taken from the source
    /// box; returns at once, the run ends with finished(). An empty source box ends it at once.
    void start(run::RunInput input);
    /// Escape during a run: the run stops wherever it is, even after its last step or while its
    /// result goes in, and leaves no result. Does nothing outside a run.
    void stop();

    /// During a run: keeps `command` (given by `from`, if an item or button gave it) for its
    /// end and returns true; otherwise returns false and leaves the command to the caller.
    bool waitForRun(QAction* from, std::function<void()> command);
    /// Carries out `command` now, or, while a run is in progress or commands wait, after them.
    void whenIdle(std::function<void()> command);
    /// Forgets the commands waiting (the window closes).
    void dropWaiting() { m_waiting.clear(); }

signals:
    /// A run has ended and the window shows its outcome; the commands given meanwhile follow.
    void finished(run::RunOutcome outcome);

private:
    class Forwarder;
    /// What the worker hands back: the run, and its report and result made ready for their boxes.
    struct Done {
        base::Expected<run::RunResult, run::RunError> run;
        frmLog::Report report;
        widgets::TextBox::Prepared result;
    };

    /// Starts the worker once the source box's text is at hand.
    void startWorker();
    void workerEnded();
    void setRunning(bool on);
    void refuse(const run::RunError& error);
    void end(run::RunResult result, frmLog::Report report, widgets::TextBox::Prepared prepared);
    /// The run is over: says so, then carries out the commands given meanwhile.
    void done(run::RunOutcome outcome);
    /// What a run that had got to its end shows when Escape came first.
    static run::RunResult stoppedResult(run::RunResult finished);

    RunDisplay& m_display;
    Window m_window;
    std::unique_ptr<Forwarder> m_forwarder;
    QFutureWatcher<Done> m_watcher;
    bool m_running = false;
    /// A run given while the source box's text is being read: what it read at F5.
    std::optional<run::RunInput> m_starting;
    bool m_sourceIsSelection = false; ///< the whole text was selected at F5
    bool m_workerBusy = false;        ///< a worker was started and its end not yet taken
    bool m_resultGoingIn = false;     ///< the run's result is going into the result box
    QMetaObject::Connection m_resultFilled;
    QString m_reportHeader; ///< the report's start, as the run began it
    WaitingCommands m_waiting;
};

} // namespace mainwindow
