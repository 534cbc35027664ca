#include "mainwindow/frmMain.h"

#include "platform/Platform.h"

#include "mainwindow/DictionaryCheck.h"
#include "mainwindow/LiveConversion.h"

#include "report/frmLog.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"
#include "widgets/KeyboardLocks.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const QString Off = QStringLiteral("Откл.");
constexpr qreal SmallestFitPoints = 6.0;

// The label keeps its place and size; a caption or status text that would be cut there is shown
// in a smaller font instead, down to a readable limit.
void fitTextToWidth(QLabel* label, const QFont& base) {
    QFont f = base;
    const int room = label->contentsRect().width() - 2 * std::max(0, label->indent()) - 2;
    while (f.pointSizeF() > SmallestFitPoints && QFontMetrics(f).horizontalAdvance(label->text()) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != label->font())
        label->setFont(f);
}

} // namespace

QAction* frmMain::ToolbButton(int index) const {
    return index >= 1 && index <= 8 ? m_toolbButtons[static_cast<size_t>(index - 1)] : nullptr;
}

QLabel* frmMain::StBPanel(int panel) const {
    return panel >= 1 && panel <= 6 ? m_panels[static_cast<size_t>(panel - 1)] : nullptr;
}

void frmMain::setPanelText(int panel, const QString& text) {
    if (QLabel* p = StBPanel(panel))
        p->setText(text);
}

QString frmMain::panelText(int panel) const {
    const QLabel* p = StBPanel(panel);
    return p ? p->text() : QString();
}

bool frmMain::spacingMode() const {
    return ToolbButton(7)->isChecked();
}

void frmMain::load() {
    if (m_loaded)
        return;
    m_loaded = true;

    AppPath = platform::programFolder();
    NaTranslateLR = run::NaTranslateLR;
    NaTranslateRL = run::NaTranslateRL;
    NowTranslate = 0;
    cmbNa->addItem(NaTranslateRL);
    cmbNa->setCurrentIndex(cmbNa->findText(NaTranslateLR));
    FullSymbFileName = platform::symbolsFilePathIn(AppPath);
    tables::LoadStandartSymbols(StandardTable);
    mnuWordCapitals->setChecked(settings::GetRegString(settings::Company, settings::SectionApp,
                                                       WordCapitalsSetting, 0) == QLatin1String("1"));
    switchVisibleProcess();
    if (hooks.loadFile)
        hooks.loadFile();
    mnuCopyRes->setEnabled(false);
    if (hooks.loadCaptions)
        hooks.loadCaptions();
    // Conversion as you type takes its stored switch, once the direction list and tables are there.
    m_dictionaryCheck->start();
    m_live->start();
}

void frmMain::showEvent(QShowEvent* event) {
    load();
    if (widgets::keyboardLocks().known)
        m_lockTimer->start();
    QMainWindow::showEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The window closes in its turn, after the run and the commands given before it.
    if (!m_closingInTurn && !m_run->idle()) {
        event->ignore();
        m_run->whenIdle([this] {
            m_closingInTurn = true;
            close();
            m_closingInTurn = false;
        });
        return;
    }
    // Commands given after the close are not carried out.
    m_run->dropWaiting();
    m_lockTimer->stop();
    emit unloaded();
    if (m_log)
        m_log->close();
    QMainWindow::closeEvent(event);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Label1 || watched == StBPanel(1)) && event->type() == QEvent::Paint)
        fitTextToWidth(static_cast<QLabel*>(watched), font());
    if (watched == lblAbout && event->type() == QEvent::MouseButtonRelease) {
        showAbout();
        return true;
    }
    if (running() && waitsForTheRun(watched, event)) {
        // Given during a run, the key or click waits for its end and for the commands given
        // before it, as a command does; then the box gets it as if given then.
        std::shared_ptr<QEvent> later(event->clone());
        whenIdle([to = QPointer<QObject>(watched), later] {
            if (to)
                QCoreApplication::sendEvent(to, later.get());
        });
        return true;
    }
    if ((watched == srcText || watched == endText) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress) {
            if (watched == srcText && key->key() == Qt::Key_Escape && running()) {
                stopRun();
            } else if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
                switchOverwrite();
            }
        } else if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock) {
            updateLockPanels();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmMain::waitsForTheRun(QObject* watched, QEvent* event) const {
    if (watched == srcText || watched == endText) {
        // Every key but the Escape that stops the run.
        return event->type() == QEvent::KeyPress &&
               !(watched == srcText && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape);
    }
    if (watched != srcText->viewport() && watched != endText->viewport())
        return false;
    // The mouse's clicks in a box (they move the caret, select, paste the selection); scrolling
    // and moves without a button do not wait.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseMove:
        return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

void frmMain::message(const QString& text, QMessageBox::Icon icon) {
    widgets::MessageBox::show(this, text, icon);
}

void frmMain::updateLockPanels() {
    const widgets::KeyboardLocks locks = widgets::keyboardLocks();
    setPanelText(2, locks.capsLock ? QStringLiteral("CAPS") : QString());
    setPanelText(3, locks.numLock ? QStringLiteral("NUM") : QString());
}

void frmMain::switchOverwrite() {
    const bool overwrite = !srcText->overwriteMode();
    srcText->setOverwriteMode(overwrite);
    endText->setOverwriteMode(overwrite);
    setPanelText(4, overwrite ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

// --- The boxes' change handlers ---

void frmMain::srcTextChanged() {
    // Spacing mode. The space appended here changes the text again; that nested call must not
    // append another one (a text the program sets leaves the caret at 0), so it only does the rest.
    if (!m_inSpacing && spacingMode() && srcText->caretAtEnd()) {
        m_inSpacing = true;
        srcText->append(QStringLiteral(" "));
        m_inSpacing = false;
    }
    updateCommandStates();
    setCounters();
}

void frmMain::endTextChanged() {
    setCounters();
    updateCommandStates();
}

void frmMain::updateCommandStates() {
    // During a run the commands stay available so that they can be given; they wait for the
    // run's end and are checked against these states then.
    if (running())
        return;
    const bool hasText = !srcText->isEmpty();
    mnuTrans->setEnabled(hasText);
    mnuRep->setEnabled(hasText);
    mnuTransSelect->setEnabled(hasText);
    ToolbButton(5)->setEnabled(hasText);
    mnuCopyRes->setEnabled(!endText->isEmpty());
}

bool frmMain::waitForRun(void (frmMain::*command)()) {
    return m_run->waitForRun(qobject_cast<QAction*>(sender()), [this, command] { (this->*command)(); });
}

void frmMain::whenIdle(std::function<void()> command) {
    m_run->whenIdle(std::move(command));
}

void frmMain::exitWindow() {
    if (!waitForRun(&frmMain::exitWindow))
        close();
}

void frmMain::setCounters() {
    // During a run panel 1 holds the run's status, up to the one it ends with: the boxes change
    // under the run (the result box is emptied, then filled a slice at a time), and a count taken
    // meanwhile would not be of the texts they end with.
    if (running())
        return;
    setPanelText(1, QStringLiteral("Исходн. текст: ") + QString::number(srcText->textLength()) +
                        QStringLiteral(" симв. Кон. текст: ") + QString::number(endText->textLength()) +
                        QStringLiteral(" симв."));
}

// --- Commands ---

void frmMain::toolbClick(int index) {
    switch (index) {
    case 1:
        newFile();
        break;
    case 2:
        openFile();
        break;
    case 3:
        saveFileAs();
        break;
    case 5:
        RunTranslation();
        break;
    case 6:
        showStandartSymbols();
        break;
    case 8:
        swapTexts();
        break;
    default: // 7 only switches the spacing mode by its pressed state; 4 is the separator
        break;
    }
}

void frmMain::newFile() {
    if (waitForRun(&frmMain::newFile))
        return;
    srcText->setText(QString());
    endText->setText(QString());
    setPanelText(1, QString());
}

void frmMain::callHook(const std::function<void()>& hook) {
    if (hook)
        hook();
}

void frmMain::openFile() {
    if (!waitForRun(&frmMain::openFile))
        callHook(hooks.openFile);
}

void frmMain::saveFileAs() {
    if (!waitForRun(&frmMain::saveFileAs))
        callHook(hooks.saveFileAs);
}

void frmMain::showStandartSymbols() {
    if (waitForRun(&frmMain::showStandartSymbols))
        return;
    callHook(hooks.standartSymbols);
    // The editor is closed and has written the table to the store: conversion as you type follows.
    m_live->standardTableChanged();
}

void frmMain::showAddTableSymbols() {
    if (!waitForRun(&frmMain::showAddTableSymbols))
        callHook(hooks.addTableSymbols);
}

void frmMain::chooseFont() {
    if (!waitForRun(&frmMain::chooseFont))
        callHook(hooks.font);
}

void frmMain::showAbout() {
    if (!waitForRun(&frmMain::showAbout))
        callHook(hooks.about);
}

void frmMain::swapTexts() {
    if (waitForRun(&frmMain::swapTexts))
        return;
    const QString a = srcText->text();
    const QString b = endText->text();
    m_live->swapTexts([&] {
        srcText->setText(QString());
        endText->setText(QString());
        srcText->setText(b);
        endText->setText(a);
    });
}

void frmMain::copyResult() {
    if (waitForRun(&frmMain::copyResult))
        return;
    QGuiApplication::clipboard()->setText(endText->text());
}

// The switches keep their state here as well: a menu click has already flipped the check mark
// when its handler runs, while the load step calls the handler directly. During a run the mark
// stays as the run read it until the command's turn comes.
void frmMain::switchTransSelect() {
    if (!waitForRun(&frmMain::switchTransSelect))
        m_transSelect = !m_transSelect;
    mnuTransSelect->setChecked(m_transSelect);
}

void frmMain::switchShowLog() {
    if (!waitForRun(&frmMain::switchShowLog))
        m_showLog = !m_showLog;
    mnuShowLog->setChecked(m_showLog);
}

void frmMain::switchVisibleProcess() {
    if (waitForRun(&frmMain::switchVisibleProcess)) {
        mnuVisibleProcess->setChecked(m_visibleProcess);
        return;
    }
    m_visibleProcess = !m_visibleProcess;
    mnuVisibleProcess->setChecked(m_visibleProcess);
    const QString text = m_visibleProcess ? QString() : Off;
    setPanelText(5, text);
    setPanelText(6, text);
    StBPanel(5)->setEnabled(m_visibleProcess);
    StBPanel(6)->setEnabled(m_visibleProcess);
}

// --- The run ---

void frmMain::RunTranslation() {
    if (waitForRun(&frmMain::RunTranslation))
        return;
    load();

    run::RunInput input;
    input.transSelect = mnuTransSelect->isChecked();
    input.visibleProcess = mnuVisibleProcess->isChecked();
    input.showLog = mnuShowLog->isChecked();
    input.wordCapitals = mnuWordCapitals->isChecked();
    input.direction = cmbNa->currentText();
    input.NaTranslateLR = NaTranslateLR;
    input.NaTranslateRL = NaTranslateRL;
    input.FullSymbFileName = FullSymbFileName;
    input.dictionary = m_dictionaryCheck->dictionary();
    m_run->start(std::move(input));
}

void frmMain::stopRun() {
    m_run->stop();
    message(QStringLiteral("Отменено"));
}

frmLog* frmMain::ensureLogWindow() {
    if (!m_log) {
        m_log = new frmLog(this);
        // Beside the main window, so the report does not hide the boxes, where the screen has room.
        const QRect frame = frameGeometry();
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
        const QPoint place = frame.topRight() + QPoint(8, 0);
        if (screen.contains(QRect(place, m_log->frameSize())))
            m_log->move(place);
    }
    return m_log;
}

void frmMain::runningChanged(bool on) {
    NowTranslate = on ? 1 : 0;
    // The boxes keep their look but take no edits while the worker converts their old text: keys
    // typed into them wait for the run's end (eventFilter).
    srcText->setReadOnly(on);
    endText->setReadOnly(on);
    if (on) {
        for (QAction* a : {mnuTrans, mnuRep, mnuTransSelect, mnuCopyRes, ToolbButton(5)})
            a->setEnabled(true);
    } else {
        updateCommandStates();
    }
}

void frmMain::showStart(const run::RunStarted& started) {
    Progress->setRange(started.progressMinimum, started.progressMaximum);
    Progress->setValue(started.progressMinimum);
    Progress->setVisible(started.showProgress);
    if (m_log || started.showLog) {
        frmLog* log = ensureLogWindow();
        log->setReport(frmLog::prepareReport(started.reportHeader));
        if (started.showLog)
            log->show();
    }
    endText->setText(QString());
    setPanelText(1, started.status);
}

void frmMain::showProgress(const run::RunProgress& progress) {
    Progress->setValue(static_cast<int>(qMin<qint64>(progress.value, Progress->maximum())));
    setPanelText(5, progress.panel5);
    setPanelText(6, progress.panel6);
}

void frmMain::showStopped(const run::RunResult& result, frmLog::Report report) {
    if (result.reportWritten && m_log)
        m_log->setReport(std::move(report));
    Progress->hide();
    if (mnuVisibleProcess->isChecked()) {
        setPanelText(5, QString());
        setPanelText(6, QString());
    }
    if (!endText->isEmpty())
        endText->setText(QString());
}

void frmMain::showFinished(const run::RunResult& result, frmLog::Report report) {
    frmLog* log = ensureLogWindow();
    log->setReport(std::move(report));
    if (result.showLog && !log->isVisible())
        log->show();
    Progress->setValue(Progress->maximum());
    Progress->hide();
    if (mnuVisibleProcess->isChecked()) {
        setPanelText(5, QString());
        setPanelText(6, QString());
    }
    m_dictionaryCheck->show(mainwindow::DictionaryCheck::collect(result.marks, result.endText, result.tokens),
                            true);
}

void frmMain::showStatus(const QString& status) {
    setPanelText(1, status);
    activateWindow();
}

void frmMain::showRefusal(const run::RunError& error) {
    switch (error.kind) {
    case run::RunError::Kind::TooLargeForReport:
        message(QStringLiteral("Текст слишком велик для отчета о переводе: %1 символов, отчет строится "
                               "не более чем для %2. Отключите отчет о переводе или переведите текст "
                               "по частям. Консольная программа tavrolin-convert переводит текст "
                               "любого размера с отчетом любого размера (--report ФАЙЛ).")
                    .arg(error.sourceLength)
                    .arg(error.limit),
                QMessageBox::Warning);
        break;
    }
}
