#include "mainwindow/LiveConversion.h"

#include "mainwindow/DictionaryCheck.h"
#include "settings/Reg.h"
#include "text/Composition.h"
#include "widgets/TextBox.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace mainwindow {

using widgets::TextBox;

namespace {

constexpr qsizetype Untouched = std::numeric_limits<qsizetype>::max();

// A run counts a decomposed letter (и and U+0306) as the one letter it composes it to.
qsizetype compositions(const QString& text) {
    return text.size() - text::composedCyrillic(text).size();
}

// The entry that converts the other way: the two standard ones into each other, a table's
// entry into its reverse one ("name <-") and back.
QString reverseDirection(const QString& direction, const QString& lr, const QString& rl) {
    static const QString reverseMark = QStringLiteral(" <-");
    if (direction == lr)
        return rl;
    if (direction == rl)
        return lr;
    if (direction.endsWith(reverseMark))
        return direction.chopped(reverseMark.size());
    return direction + reverseMark;
}

} // namespace

LiveConversion::LiveConversion(LiveDisplay& display, Window window, QAction& action, QObject* parent)
    : QObject(parent), m_display(display), m_window(window), m_action(action) {
    setObjectName(QStringLiteral("LiveConversion"));
    m_action.setCheckable(true);
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleMs);
    // A stale conversion still winding down may overlap the next one.
    m_pool.setMaxThreadCount(2);

    connect(&m_action, &QAction::toggled, this, &LiveConversion::switched);
    connect(&m_idle, &QTimer::timeout, this, &LiveConversion::startJob);
    connect(m_window.source.document(), &QTextDocument::contentsChange, this, &LiveConversion::sourceChanged);
    connect(m_window.result.document(), &QTextDocument::contentsChange, this, &LiveConversion::resultChanged);
    connect(&m_window.result, &TextBox::filled, this, &LiveConversion::resultFilled);
    connect(&m_window.source, &QPlainTextEdit::selectionChanged, this, &LiveConversion::selectionChanged);
    connect(&m_window.selectionOnly, &QAction::triggered, this, [this] {
        if (active() && (m_window.source.textCursor().hasSelection() || m_state == State::Selection))
            needWhole();
    });
    connect(&m_window.direction, &QComboBox::currentTextChanged, this, &LiveConversion::directionChanged);
    connect(&m_window.dictionary, &DictionaryCheck::switched, this, &LiveConversion::directionChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &LiveConversion::tablesFileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LiveConversion::tablesFileChanged);
}

LiveConversion::~LiveConversion() {
    cancelJob();
    m_pool.waitForDone();
}

void LiveConversion::start() {
    if (m_started)
        return;
    const bool stored =
        settings::GetRegString(settings::Company, settings::SectionApp, SettingName, 0) == QLatin1String("1");
    m_action.setChecked(stored);
    m_on = m_action.isChecked();
    m_started = true;
    countCompositions();
    if (m_on) {
        reloadTables();
        needWhole();
    }
}

void LiveConversion::countCompositions() {
    // The status counts the source as F5 does, without a pass over it at each keystroke.
    if (m_on)
        m_window.source.keepCount(compositions);
    else
        m_window.source.keepCount({});
}

bool LiveConversion::active() const {
    return m_on && m_started;
}

bool LiveConversion::selectionRules() const {
    return m_window.selectionOnly.isChecked() && m_window.source.textCursor().hasSelection();
}

void LiveConversion::switched(bool on) {
    m_on = on;
    // The result box is rewritten at every change: an undo history of it would only grow.
    m_window.result.document()->setUndoRedoEnabled(!on);
    if (!m_started)
        return;
    countCompositions();
    settings::SaveRegString(settings::Company, settings::SectionApp, SettingName, on ? 1 : 0);
    if (on) {
        reloadTables();
        needWhole();
    } else {
        ++m_generation;
        cancelJob();
        m_idle.stop();
        m_state = State::Stale;
    }
}

// --- What changes the result ---

void LiveConversion::sourceChanged(int position, int /*removed*/, int added) {
    if (!active() || m_swapping)
        return;
    ++m_generation;
    cancelJob();
    const TextBox& box = m_window.source;
    const int lastPosition = box.document()->characterCount() - 1;
    // The document may report more than it changed (a first insertion reports its whole
    // length); more is harmless, it only converts more lines.
    const qsizetype first = box.lineAt(std::clamp(position, 0, lastPosition));
    const qsizetype last = box.lineAt(std::clamp(position + added, 0, lastPosition));
    m_cleanHead = std::min(m_cleanHead, first);
    m_cleanTail = std::min(m_cleanTail, box.lineCount() - 1 - last);
    schedule();
}

void LiveConversion::resultChanged() {
    if (m_ownEdit || m_swapping)
        return;
    // The slices of a worker's result going in.
    if (m_filling && m_window.result.filling() && !m_display.runInProgress())
        return;
    // Edited by hand or set by another command: the next change converts the whole text again.
    m_filling = false;
    m_state = State::Stale;
}

void LiveConversion::selectionChanged() {
    if (!active() || m_swapping || !m_window.selectionOnly.isChecked())
        return;
    if (m_window.source.textCursor().hasSelection() || m_state == State::Selection)
        needWhole();
}

void LiveConversion::directionChanged() {
    if (!active() || m_swapping)
        return;
    reloadTables();
    needWhole();
}

void LiveConversion::optionsChanged() {
    if (!active())
        return;
    reloadTables();
    needWhole();
}

void LiveConversion::standardTableChanged() {
    if (!active())
        return;
    const engine::StandardTable before = m_tables.standard;
    reloadTables();
    if (m_tables.standard != before)
        needWhole();
}

void LiveConversion::swapTexts(const std::function<void()>& swap) {
    if (!active()) {
        swap();
        return;
    }
    // The result box showed the conversion of the whole source, line for line: it still does
    // after the swap, the other way round. Otherwise the next change converts the whole text.
    const bool upToDate = m_state == State::Lines && !isPending() && !m_queued;
    m_swapping = true;
    swap();
    const QString reverse =
        reverseDirection(m_window.direction.currentText(), m_window.standardLR, m_window.standardRL);
    if (m_window.direction.findText(reverse) >= 0)
        m_window.direction.setCurrentText(reverse);
    m_swapping = false;
    ++m_generation;
    cancelJob();
    m_idle.stop();
    m_filling = false;
    reloadTables();
    m_state = upToDate && m_linesAlone ? State::Lines : State::Stale;
    m_resultLines = m_window.result.lineCount();
    m_cleanHead = m_cleanTail = Untouched;
}

void LiveConversion::tablesFileChanged() {
    watchTablesFile();
    if (!active() || m_tables.direction == m_tables.NaTranslateLR ||
        m_tables.direction == m_tables.NaTranslateRL)
        return;
    const engine::AdditionalTable before = m_tables.additional;
    reloadTables();
    if (m_tables.additional.keys != before.keys || m_tables.additional.values != before.values)
        needWhole();
}

void LiveConversion::runFinished(run::RunOutcome outcome) {
    if (!active())
        return;
    const bool held = std::exchange(m_heldByRun, false);
    // The run's result went in by a fill, which turns the box's undo history back on.
    m_window.result.document()->setUndoRedoEnabled(false);
    switch (outcome) {
    case run::RunOutcome::Finished:
        if (held) {
            needWhole();
        } else {
            // F5 converted the same source with the same tables: its result is the live one.
            m_state = selectionRules() ? State::Selection : m_linesAlone ? State::Lines : State::Stale;
            m_resultLines = m_window.result.lineCount();
            m_cleanHead = m_cleanTail = Untouched;
        }
        break;
    case run::RunOutcome::Stopped:
        needWhole();
        break;
    case run::RunOutcome::EmptySource: // F5's own message stays until the next change
    case run::RunOutcome::TooLargeForReport:
        if (held)
            needWhole();
        break;
    }
}

void LiveConversion::reloadTables() {
    m_tables = run::loadLiveTables(m_window.direction.currentText(), m_window.tablesFile, m_window.standardLR,
                                   m_window.standardRL);
    m_tables.wordCapitals = m_window.wordCapitals.isChecked();
    m_tables.dictionary = m_window.dictionary.dictionary();
    m_linesAlone = run::linesConvertAlone(m_tables);
    watchTablesFile();
}

void LiveConversion::watchTablesFile() {
    const QString path = m_window.tablesFile;
    if (path.isEmpty())
        return;
    // An editor that saves by replacing the file ends the watch of the old one: watch the folder
    // too, and take the file up again when it comes back.
    if (!m_watcher.files().contains(path) && QFileInfo::exists(path))
        m_watcher.addPath(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
}

void LiveConversion::needWhole() {
    ++m_generation;
    cancelJob();
    m_state = State::Stale;
    schedule();
}

// --- Bringing the result up to date ---

void LiveConversion::schedule() {
    // After the event that changed the source has done all it does (a swap sets both boxes,
    // spacing mode appends a space), so one update follows all of it.
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &LiveConversion::sync, Qt::QueuedConnection);
}

void LiveConversion::sync() {
    m_queued = false;
    if (!active())
        return;
    if (m_display.runInProgress()) {
        m_heldByRun = true;
        return;
    }
    if (selectionRules()) {
        convertWhole(true);
    } else if (m_window.source.isEmpty()) {
        convertEmpty();
    } else if (m_state == State::Lines && m_linesAlone) {
        // While a worker's result goes in, the lines changed meanwhile wait for its end.
        if (m_cleanHead != Untouched && !m_filling && !convertLines())
            convertWhole(false);
    } else {
        convertWhole(false);
    }
}

void LiveConversion::convertEmpty() {
    m_idle.stop();
    // As after New: an empty result and the counters, no status of a run.
    if (!m_window.result.isEmpty() || m_filling) {
        m_ownEdit = true;
        m_window.result.setText(QString());
        m_ownEdit = false;
    }
    m_filling = false;
    m_state = m_linesAlone ? State::Lines : State::Stale;
    m_resultLines = 1;
    m_cleanHead = m_cleanTail = Untouched;
    emit updated();
}

bool LiveConversion::convertLines() {
    const run::Clock clock = run::systemTimeOfDay;
    const QTime start = clock();
    TextBox& src = m_window.source;
    TextBox& end = m_window.result;
    const qsizetype lines = src.lineCount();
    if (end.lineCount() != m_resultLines)
        return false;
    const qsizetype head = std::min(m_cleanHead, lines - 1);
    const qsizetype tail = std::min(m_cleanTail, lines - 1 - head);
    if (head + tail > m_resultLines - 1)
        return false;
    const qsizetype srcLast = lines - 1 - tail;
    const qsizetype endLast = m_resultLines - 1 - tail;
    // Counted as the text has them, line breaks as two.
    if (src.lineEnd(srcLast) - src.lineStart(head) + (srcLast - head) > SyncLimit)
        return false;

    const run::LiveResult r = run::convertLive(src.linesText(head, srcLast), m_tables, m_engine, clock);
    m_window.dictionary.show(DictionaryCheck::collect(r.marks, r.endText, r.tokens), false);
    if (end.linesText(head, endLast) != r.endText) {
        m_ownEdit = true;
        end.replaceLines(head, endLast, r.endText);
        m_ownEdit = false;
    }
    m_resultLines = end.lineCount();
    m_cleanHead = m_cleanTail = Untouched;
    if (m_resultLines != lines) // cannot happen while the tables keep line breaks out; be safe
        return false;
    m_display.showLiveStatus(
        run::finishedStatus(src.textLength() - src.keptCount(), end.textLength(), start, clock()));
    emit updated();
    return true;
}

void LiveConversion::convertWhole(bool selection) {
    const QTextCursor c = m_window.source.textCursor();
    const qsizetype length =
        selection ? qsizetype(c.selectionEnd() - c.selectionStart()) : m_window.source.textLength();
    cancelJob();
    if (length > (m_tables.dictionary ? DictionarySyncLimit : SyncLimit)) {
        // Until the worker is done the result box keeps the conversion of an older source.
        m_state = State::Stale;
        m_idle.start();
        return;
    }
    m_idle.stop();
    const QString source = selection ? m_window.source.selectedText() : m_window.source.text();
    const run::LiveResult r = run::convertLive(source, m_tables, m_engine);
    m_window.dictionary.show(DictionaryCheck::collect(r.marks, r.endText, r.tokens), true);
    show(r.endText, r.status, selection ? State::Selection : m_linesAlone ? State::Lines : State::Stale);
}

void LiveConversion::startJob() {
    if (!active())
        return;
    if (m_display.runInProgress()) {
        m_heldByRun = true;
        return;
    }
    const bool selection = selectionRules();
    if (!selection && m_window.source.isEmpty()) {
        convertEmpty();
        return;
    }
    cancelJob();
    auto engine = std::make_shared<engine::EngineState>();
    m_job = engine;
    const quint64 generation = m_generation;
    QString source = selection ? m_window.source.selectedText() : m_window.source.text();
    m_pool.start([this, source = std::move(source), tables = m_tables, engine, generation, selection] {
        run::LiveResult result = run::convertLive(source, tables, *engine);
        if (engine->StopTrans == 1 || !result.finished)
            return;
        // Preparing ten million characters for the box takes a while: the worker does it.
        Result shown{TextBox::prepare(result.endText), std::move(result.status),
                     DictionaryCheck::collect(result.marks, result.endText, result.tokens)};
        if (engine->StopTrans == 1)
            return;
        // Held by value: a result still queued when the window goes is freed with the event.
        QMetaObject::invokeMethod(
            this,
            [this, shown = std::move(shown), engine, generation, selection]() mutable {
                if (m_job == engine)
                    m_job.reset();
                jobDone(std::move(shown), generation, selection);
            },
            Qt::QueuedConnection);
    });
}

void LiveConversion::jobDone(Result result, quint64 generation, bool selection) {
    // A change since the worker took its copy: its result belongs to an older source.
    if (generation != m_generation || !active())
        return;
    if (m_display.runInProgress()) {
        m_heldByRun = true;
        return;
    }
    showPrepared(std::move(result), selection      ? State::Selection
                                    : m_linesAlone ? State::Lines
                                                   : State::Stale);
}

void LiveConversion::showPrepared(Result result, State state) {
    // A long result goes in a slice at a time, so the window goes on answering; keys typed
    // meanwhile are spliced in once it is all in (resultFilled).
    m_state = state;
    m_cleanHead = m_cleanTail = Untouched;
    m_filling = true;
    m_fillGeneration = m_generation;
    m_fillStatus = std::move(result.status);
    m_window.dictionary.show(std::move(result.marks), true);
    m_ownEdit = true;
    m_window.result.fillText(std::move(result.text));
    m_ownEdit = false;
}

void LiveConversion::resultFilled() {
    if (!m_filling)
        return;
    m_filling = false;
    if (!active())
        return;
    // The box's fill turns its undo history back on; a live result keeps none.
    m_window.result.document()->setUndoRedoEnabled(false);
    m_resultLines = m_window.result.lineCount();
    if (m_generation == m_fillGeneration) {
        m_display.showLiveStatus(m_fillStatus);
        emit updated();
    } else if (m_state == State::Lines && m_linesAlone && m_cleanHead != Untouched) {
        // Only lines were edited while it went in.
        if (!convertLines())
            convertWhole(false);
    }
    // Otherwise a whole conversion of the newer source is already on its way.
}

void LiveConversion::cancelJob() {
    if (m_job) {
        m_job->StopTrans = 1;
        m_job.reset();
    }
}

void LiveConversion::show(const QString& text, const QString& status, State state) {
    m_ownEdit = true;
    m_window.result.setText(text);
    m_ownEdit = false;
    m_filling = false;
    m_display.showLiveStatus(status);
    m_state = state;
    m_resultLines = m_window.result.lineCount();
    m_cleanHead = m_cleanTail = Untouched;
    emit updated();
}

} // namespace mainwindow
