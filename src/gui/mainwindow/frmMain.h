#pragma once

#include "engine/Engine.h"
#include "engine/StandardTable.h"
#include "mainwindow/LiveConversion.h"
#include "mainwindow/RunController.h"
#include "report/frmLog.h"
#include "run/TranslationRun.h"
#include "widgets/TextBox.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolBar;

namespace widgets {
class EtchedRule;
} // namespace widgets

/// The program's working window: the source and result boxes, the direction list, the menus, the
/// toolbar and the status bar, the run in the window and the translation commands around it.
///
/// Controls are public members carrying their names as objectNames. Commands of other windows
/// (files, font, tables, about, captions) plug in through `hooks`.
///
/// A run converts on a worker thread, from copies of what it needs; the window stays responsive
/// meanwhile. Commands, keys typed into the boxes and the window's close given during a run
/// wait, in the order given, until it has finished or stopped (mainwindow::RunController runs
/// it and keeps them; the window shows it).
class frmMain : public QMainWindow, private mainwindow::RunDisplay, private mainwindow::LiveDisplay {
    Q_OBJECT

public:
    /// The settings value of mnuWordCapitals' check mark, "1" or "0", in section "Tavrolin".
    static inline const QString WordCapitalsSetting = QStringLiteral("WordCapitals");

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    /// Where the other parts of the program plug in. Each hook is called by its menu item and by
    /// its toolbar button; an empty hook does nothing.
    struct Hooks {
        std::function<void()> openFile;        ///< mnuOpenFile, button 2
        std::function<void()> saveFileAs;      ///< mnuSaveFileAs, button 3
        std::function<void()> font;            ///< mnuFont
        std::function<void()> standartSymbols; ///< mnuStandartSymbols, button 6
        std::function<void()> addTableSymbols; ///< mnuAddTableSymbols
        std::function<void()> about;           ///< mnuAbout, a click on lblAbout
        std::function<void()> loadFile;        ///< load step 7: append the additional tables to cmbNa
        std::function<void()> loadCaptions;    ///< load step 10: captions of this window and frmAbout
    };
    Hooks hooks;

    // Shared values of a run of the program.
    QString AppPath;
    QString FullSymbFileName;
    QString NaTranslateLR;
    QString NaTranslateRL;
    qint16 NowTranslate = 0;    ///< 1 while a run is in progress
    engine::EngineState Engine; ///< holds StopTrans, the one value a run reads from the window
    /// The working table; the editor edits it. A run converts by the stored table and, when it
    /// ends, leaves that here.
    engine::StandardTable StandardTable;
    /// The time of day a run reads at its start and end (tests hold a run at its start with it).
    run::Clock runClock = run::systemTimeOfDay;

    // Controls.
    QToolBar* Toolb = nullptr;
    widgets::TextBox* srcText = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbNa = nullptr;
    widgets::TextBox* endText = nullptr;
    QStatusBar* StB = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* lblAbout = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuNewFile = nullptr;
    QAction* mnuOpenFile = nullptr;
    QAction* mnuSaveFileAs = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuTranslate = nullptr;
    QAction* mnuTrans = nullptr;
    QAction* mnuRep = nullptr;
    QAction* mnuTransSelect = nullptr;
    QAction* mnuCopyRes = nullptr;
    QMenu* mnuTablesSymbols = nullptr;
    QAction* mnuStandartSymbols = nullptr;
    QAction* mnuAddTableSymbols = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuVisibleProcess = nullptr;
    QAction* mnuShowLog = nullptr;
    QAction* mnuLiveTrans = nullptr;    // live conversion hook: its switch
    QAction* mnuDictionary = nullptr;   // the check against the dictionary: its switch
    QAction* mnuWordCapitals = nullptr; // capitals by word, stored as "WordCapitals"
    QAction* mnuFont = nullptr;
    QMenu* mnuQwest = nullptr;
    QAction* mnuAbout = nullptr;

    /// Toolbar button by its 1-based index (4 is the separator); nullptr outside 1..8.
    QAction* ToolbButton(int index) const;
    /// Status bar panel by its 1-based number; nullptr outside 1..6.
    QLabel* StBPanel(int panel) const;
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;

    /// The report window of the last run, nullptr when the user has closed it.
    frmLog* logWindow() const { return m_log; }
    /// Conversion as you type, switched by mnuLiveTrans (live conversion hook).
    mainwindow::LiveConversion* liveConversion() const { return m_live; }
    /// The check against the dictionary, switched by mnuDictionary.
    mainwindow::DictionaryCheck* dictionaryCheck() const { return m_dictionaryCheck; }
    /// Whether toolbar button 7 is pressed.
    bool spacingMode() const;

    /// The load step: shared values, direction list, standard table, progress display switched
    /// off, then the loadFile and loadCaptions hooks. Runs at the first showing if nobody called it.
    void load();

    /// Carries out `command` now, or, while a run is in progress, after it and after the
    /// commands given before it.
    void whenIdle(std::function<void()> command);

public slots:
    /// Starts a run; returns at once, the run ends in runFinished.
    void RunTranslation();

    // Commands. Given during a run, each waits until the run has ended; a command of a menu item
    // or button that is disabled by then is dropped, as a click on it would be.
    void newFile();
    void openFile();
    void saveFileAs();
    void swapTexts();
    void switchTransSelect();
    void copyResult();
    void switchVisibleProcess();
    void switchShowLog();
    void showStandartSymbols();
    void showAddTableSymbols();
    void chooseFont();
    void showAbout();
    /// A click on toolbar button `index` (1-based).
    void toolbClick(int index);

signals:
    /// A run has ended and the window shows its outcome; the commands given meanwhile follow.
    void runFinished(run::RunOutcome outcome);
    /// The window is being closed: the shutdown flow takes over.
    void unloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createMenus();
    void createToolbar();
    void createStatusBar();
    void connectCommands();

    void srcTextChanged();
    void endTextChanged();
    void updateCommandStates();
    /// During a run: keeps the command (and the item that gave it) for later and returns true.
    bool waitForRun(void (frmMain::*command)());
    /// Ctrl+Q: closes the window in its turn.
    void exitWindow();
    /// Escape during a run: the run stops, wherever it is, and says so.
    void stopRun();
    /// Whether a key or a click on a box, given during a run, waits for its end.
    bool waitsForTheRun(QObject* watched, QEvent* event) const;
    void setCounters();
    void updateLockPanels();
    void switchOverwrite();
    void message(const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);
    bool running() const { return NowTranslate == 1; }
    void callHook(const std::function<void()>& hook);
    frmLog* ensureLogWindow();

    // What the run shows (mainwindow::RunDisplay).
    void runningChanged(bool on) override;
    void showStart(const run::RunStarted& started) override;
    void showProgress(const run::RunProgress& progress) override;
    void showStopped(const run::RunResult& result, frmLog::Report report) override;
    void showFinished(const run::RunResult& result, frmLog::Report report) override;
    void showStatus(const QString& status) override;
    void showRefusal(const run::RunError& error) override;
    // What conversion as you type asks and shows (mainwindow::LiveDisplay).
    bool runInProgress() const override { return running(); }
    void showLiveStatus(const QString& status) override { setPanelText(1, status); }

    QWidget* m_client = nullptr;
    widgets::EtchedRule* m_rule = nullptr;
    std::array<QAction*, 8> m_toolbButtons{};
    std::array<QLabel*, 6> m_panels{};
    QTimer* m_lockTimer = nullptr;
    QPointer<frmLog> m_log;
    bool m_loaded = false;
    bool m_visibleProcess = true; ///< on in the design; the load step switches it off
    bool m_transSelect = true;
    bool m_showLog = false;
    bool m_inSpacing = false;
    mainwindow::LiveConversion* m_live = nullptr; // live conversion hook
    mainwindow::DictionaryCheck* m_dictionaryCheck = nullptr;

    bool m_closingInTurn = false; ///< the close given during a run is carried out
    /// Declared after Engine, so destroyed before it: it waits for a worker that reads StopTrans.
    std::unique_ptr<mainwindow::RunController> m_run;
};
