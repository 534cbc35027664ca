#pragma once

#include "engine/Engine.h"
#include "mainwindow/DictionaryCheck.h"
#include "run/LiveTables.h"
#include "run/TranslationRun.h"
#include "widgets/TextBox.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>

class QAction;
class QComboBox;

namespace mainwindow {

/// What conversion as you type asks of its window and shows in it, besides its boxes.
class LiveDisplay {
public:
    virtual ~LiveDisplay() = default;
    /// Whether an F5 run is in progress: it holds conversion as you type off until its end,
    /// which comes to LiveConversion::runFinished().
    virtual bool runInProgress() const = 0;
    /// Panel 1 of the status bar says the status text a conversion ended with.
    virtual void showLiveStatus(const QString& status) = 0;
};

/// Conversion as you type: while the check mark of `mnuLiveTrans` is on, every change of the
/// source box, of its selection (with the selection-only switch on), of the direction and of
/// the tables leaves in the result box what F5 would give, without report and progress display,
/// and the status text F5 ends with.
///
/// An edit of the source converts only the lines it touched and puts their conversion in place
/// of the same lines of the result, on the interface thread: a keystroke costs the same for a
/// short and a huge text. Lines are the text's lines (TextBox::lineAt and the rest), however the
/// two boxes group them into blocks. A whole text (switching on, a new direction or table, a
/// selection, a result box edited by hand, tables whose keys hold line breaks) is converted at
/// once up to SyncLimit characters; a longer one after IdleMs without changes, on a worker
/// thread that also prepares it for the box, and a change meanwhile cancels that conversion, so
/// the result box only ever shows the conversion of one version of the source. The worker's
/// result goes in a slice at a time (TextBox::fillText); lines typed into meanwhile are
/// converted once it is all in. An F5 run in progress holds all of this off until it ends.
class LiveConversion : public QObject {
    Q_OBJECT

public:
    /// Texts up to this many characters are converted whole on the interface thread.
    static constexpr qsizetype SyncLimit = qsizetype(1) << 20;
    /// With the check against the dictionary, whose first reading of a word costs up to a tenth
    /// of a millisecond, the limit of a whole text.
    static constexpr qsizetype DictionarySyncLimit = qsizetype(1) << 15;
    /// The pause after the last change before a longer text is converted whole.
    static constexpr int IdleMs = 150;
    /// The settings value (section "Tavrolin") that keeps the check mark between runs.
    static inline const QString SettingName = QStringLiteral("LiveTrans");

    /// What of the window conversion as you type reads and writes; it outlives the conversion.
    struct Window {
        widgets::TextBox& source;
        widgets::TextBox& result;
        QComboBox& direction;   ///< the direction list (cmbNa)
        QAction& selectionOnly; ///< mnuTransSelect: a selection alone is converted
        QAction& wordCapitals;  ///< mnuWordCapitals
        DictionaryCheck& dictionary;
        const QString& tablesFile; ///< Symbols.ini, read again when it changes
        const QString& standardLR; ///< the two standard directions' entries
        const QString& standardRL;
    };

    /// Connects itself to the boxes, the direction list, the selection-only switch and the
    /// dictionary's, and makes `action` (checkable) its switch. Nothing happens until start().
    LiveConversion(LiveDisplay& display, Window window, QAction& action, QObject* parent = nullptr);
    ~LiveConversion() override;

    /// The window's load step is done: sets the check mark as the settings store keeps it (off
    /// when nothing is stored) and, when it is on, converts the source.
    void start();
    /// The standard table may have changed in the store (its editor was closed): reload it.
    void standardTableChanged();
    /// A switch of the conversion itself changed (mnuWordCapitals): convert the whole source again.
    void optionsChanged();
    /// F8: `swap` swaps the two texts. With the switch on, the direction turns round with them
    /// (the two standard entries into each other, a table's entry into its reverse one), so
    /// that the result box goes on holding the conversion of the source and nothing is
    /// converted again: a second F8 gives both texts back as they were.
    void swapTexts(const std::function<void()>& swap);

    /// An F5 run has ended: a change it held off is converted now, or its result is the live one.
    void runFinished(run::RunOutcome outcome);

    bool isOn() const { return m_on; }
    /// Whether a conversion is waiting for the pause or running on a worker thread.
    bool isPending() const { return m_idle.isActive() || m_job != nullptr || m_filling; }

    /// Blocks until no worker runs, for at most `msecs`; a result it made is then queued for
    /// the window. False when one still runs.
    bool waitForWorker(int msecs) { return m_pool.waitForDone(msecs); }

signals:
    /// The result box shows the conversion of the source as it is now.
    void updated();

private:
    enum class State {
        Stale,     ///< the result box does not show the conversion of the current source
        Lines,     ///< it shows the whole text's conversion, line for line
        Selection, ///< it shows the conversion of the selection alone
    };

    void switched(bool on);
    void countCompositions();
    void sourceChanged(int position, int removed, int added);
    void resultChanged();
    void selectionChanged();
    void directionChanged();
    void tablesFileChanged();
    void reloadTables();
    void needWhole();
    void schedule();
    void sync();
    void convertEmpty();
    bool convertLines();
    void convertWhole(bool selection);
    /// A worker's whole conversion, made ready for the result box on the worker.
    struct Result {
        widgets::TextBox::Prepared text;
        QString status;
        DictionaryCheck::Marks marks;
    };
    void startJob();
    void jobDone(Result result, quint64 generation, bool selection);
    void showPrepared(Result result, State state);
    void resultFilled();
    void cancelJob();
    void show(const QString& text, const QString& status, State state);
    void watchTablesFile();
    bool active() const;
    bool selectionRules() const;

    LiveDisplay& m_display;
    Window m_window;
    QAction& m_action;
    bool m_on = false;
    bool m_started = false;
    bool m_queued = false;
    bool m_ownEdit = false;
    bool m_heldByRun = false;
    bool m_swapping = false;

    State m_state = State::Stale;
    /// Lines of the source untouched since the result was last brought up to date, counted from
    /// the start and from the end; both at their maximum when nothing changed.
    qsizetype m_cleanHead = std::numeric_limits<qsizetype>::max();
    qsizetype m_cleanTail = std::numeric_limits<qsizetype>::max();
    qsizetype m_resultLines = 1; ///< lines of the result box when it was last brought up to date

    run::LiveTables m_tables;
    bool m_linesAlone = true;
    engine::EngineState m_engine;

    quint64 m_generation = 0; ///< counts the changes; a worker's result of an older one is dropped
    QTimer m_idle;
    QThreadPool m_pool;
    std::shared_ptr<engine::EngineState> m_job; ///< the running worker's stop flag
    /// A worker's result is going into the result box a slice at a time (TextBox::fillText).
    bool m_filling = false;
    quint64 m_fillGeneration = 0; ///< the change count the result going in belongs to
    QString m_fillStatus;         ///< the status text it ends with
    QFileSystemWatcher m_watcher;
};

} // namespace mainwindow
