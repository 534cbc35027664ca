// The window as laid out: its controls, menus, toolbar and status bar at their places, and the
// connections of its commands. What the window does with them is in frmMain.cpp.
#include "mainwindow/frmMain.h"

#include "mainwindow/DictionaryCheck.h"
#include "mainwindow/LiveConversion.h"

#include "settings/Reg.h"
#include "widgets/EtchedRule.h"
#include "widgets/TextBox.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {

using widgets::twipsRect;
using widgets::twipsToPixels;

// Sizes of the client area in twips, which the rectangles below are laid out against. The bar at
// the bottom starts at 5280 - 300 = 4980, and the result box ends at 3000 + 1935 = 4935, so 45
// twips stay free between them. A new height here moves the status bar but not the boxes.
constexpr int ClientWidth = 8640;
constexpr int ClientHeight = 5280;
constexpr int ToolbHeight = 360;
constexpr int StBHeight = 300;
// One width for each status bar panel, left to right. The array length must match m_panels, the
// tips and the loop in createStatusBar.
constexpr std::array<int, 6> PanelWidths = {5200, 500, 500, 500, 1000, 1000};
// In milliseconds. A key switched between two ticks is noticed at the next one.
constexpr int LockPollMs = 300;

// A picture of the resources, else one of the icon theme, else a standard icon of the style.
QIcon toolbarIcon(const QStringList& names, const QString& themeName, QStyle::StandardPixmap fallback) {
    // The order of `names` is a priority: with "saveas", "save" and "IMG3", the first picture that
    // exists wins. Existence is tested beforehand because a QIcon built from a missing file need
    // not be null, and the fallbacks below would then never be reached.
    for (const QString& name : names) {
        const QString path = QStringLiteral(":/images/") + name + QStringLiteral(".png");
        if (QFile::exists(path))
            return QIcon(path);
    }
    // Gives a null icon where the desktop has no icon theme or the theme lacks this name; the
    // style's own icon then takes over.
    const QIcon themed = QIcon::fromTheme(themeName);
    if (!themed.isNull())
        return themed;
    return QApplication::style()->standardIcon(fallback);
}

} // namespace

// Builds the window from the inside out: first the menus, controls and bars, then the objects that
// work on them, since the run controller and live conversion receive references to widgets that
// must already exist. Nothing is loaded here; the direction list and the tables wait for load().
frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tavrolin"));
    QIcon windowIcon;
    // Missing sizes are skipped. If none is found the icon stays null and the window keeps the
    // application's default one.
    for (const int size : {16, 32, 48, 256}) {
        const QString path = QStringLiteral(":/images/tavrolin-%1.png").arg(size);
        if (QFile::exists(path))
            windowIcon.addFile(path);
    }
    if (!windowIcon.isNull())
        setWindowIcon(windowIcon);
    // CustomizeWindowHint turns off the default decorations, so just the listed ones remain:
    // title, system menu and close button, without minimize or maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // The layout is sized for the 8-point font of the classic desktop; a larger default font
    // would cut the direction list and the labels.
    QFont small = font();
    // A font sized in pixels reports -1 here and is left alone. The font is set before any child
    // exists, and the children inherit it.
    if (small.pointSizeF() > 8.0) {
        small.setPointSizeF(8.0);
        setFont(small);
    }

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    // With this fixed size and the layout constraint set further down, the user cannot resize the
    // window, which the hand-placed controls rely on.
    m_client->setFixedSize(twipsToPixels(ClientWidth), twipsToPixels(ClientHeight));
    setCentralWidget(m_client);

    createMenus();
    createControls();
    createToolbar();
    createStatusBar();
    // The rule is created last and raised because the toolbar also starts at 0,0 and would
    // otherwise hide these two pixels.
    m_rule = new widgets::EtchedRule(m_client);
    m_rule->setObjectName(QStringLiteral("EtchedRule"));
    m_rule->setGeometry(0, 0, twipsToPixels(ClientWidth), 2);
    m_rule->raise();
    // Holds the window at its size hint, so it fits the fixed client area and the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The cast is made here because RunDisplay is a private base: inside make_unique the
    // conversion would not be accessible.
    m_run = std::make_unique<mainwindow::RunController>(
        static_cast<mainwindow::RunDisplay&>(*this),
        mainwindow::RunController::Window{*srcText, *endText, Engine, StandardTable, runClock});
    connect(m_run.get(), &mainwindow::RunController::finished, this, &frmMain::runFinished);
    // Connected before live conversion exists, so on a text change the window's own slots run
    // ahead of the ones live conversion adds; Qt calls slots in the order of connection.
    connectCommands();
    // Conversion as you type connects itself to srcText, endText, cmbNa, mnuTransSelect
    // and the check against the dictionary; it hears of a run's end after the window.
    m_dictionaryCheck = new mainwindow::DictionaryCheck(*endText, *mnuDictionary, this);
    // Takes the dictionary check by reference, so that object has to be created first.
    m_live = new mainwindow::LiveConversion(
        static_cast<mainwindow::LiveDisplay&>(*this),
        mainwindow::LiveConversion::Window{*srcText, *endText, *cmbNa, *mnuTransSelect, *mnuWordCapitals,
                                           *m_dictionaryCheck, FullSymbFileName, NaTranslateLR,
                                           NaTranslateRL},
        *mnuLiveTrans, this);
    connect(this, &frmMain::runFinished, m_live, &mainwindow::LiveConversion::runFinished);

    // Only the interval and the slot are set here, the timer is not started. The direct call below
    // updates the lock panels once without waiting for a tick.
    m_lockTimer = new QTimer(this);
    m_lockTimer->setInterval(LockPollMs);
    connect(m_lockTimer, &QTimer::timeout, this, &frmMain::updateLockPanels);
    updateLockPanels();
}

// The run controller, destroyed first of the members, stops a run in progress and waits for its
// worker.
frmMain::~frmMain() = default;

// Fills the menu bar. Each item's objectName repeats its member name, and check marks are set from
// the member flags before connectCommands runs.
void frmMain::createMenus() {
    // Without a key the item gets an empty sequence, which means no shortcut.
    auto item = [](QMenu* menu, const char* name, const QString& text, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QLatin1String(name));
    };
    auto menu = [this](const char* name, const QString& text) {
        QMenu* m = menuBar()->addMenu(text);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    // English captions until LoadCaptions sets the user's language.
    mnuFile = menu("mnuFile", QStringLiteral("File"));
    mnuNewFile = item(mnuFile, "mnuNewFile", QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpenFile = item(mnuFile, "mnuOpenFile", QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    separator(mnuFile, "t");
    mnuSaveFileAs =
        item(mnuFile, "mnuSaveFileAs", QStringLiteral("Save as..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    separator(mnuFile, "t1");
    mnuExit = item(mnuFile, "mnuExit", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuTranslate = menu("mnuTranslate", QStringLiteral("Translation"));
    mnuTrans = item(mnuTranslate, "mnuTrans", QStringLiteral("Translate the text"), QKeySequence(Qt::Key_F5));
    separator(mnuTranslate, "t2");
    mnuRep = item(mnuTranslate, "mnuRep", QStringLiteral("Change by places"), QKeySequence(Qt::Key_F8));
    mnuTransSelect = item(mnuTranslate, "mnuTransSelect", QStringLiteral("Translate selected text"));
    // The mark must agree with m_transSelect from the start, since the flag and the check mark are
    // kept separately.
    mnuTransSelect->setCheckable(true);
    mnuTransSelect->setChecked(m_transSelect);
    separator(mnuTranslate, "t3");
    mnuCopyRes =
        item(mnuTranslate, "mnuCopyRes", QStringLiteral("Copy the text in the buffer of an exchange"),
             QKeySequence(Qt::CTRL | Qt::Key_B));

    mnuTablesSymbols = menu("mnuTablesSymbols", QStringLiteral("Tables of symbols"));
    mnuStandartSymbols =
        item(mnuTablesSymbols, "mnuStandartSymbols", QStringLiteral("Standard (Latin - Russian)..."));
    mnuAddTableSymbols = item(mnuTablesSymbols, "mnuAddTableSymbols", QStringLiteral("Additional..."));

    mnuView = menu("mnuView", QStringLiteral("V&iew"));
    mnuVisibleProcess = item(mnuView, "mnuVisibleProcess",
                             QStringLiteral("Display of process of the coding (slows down job)"));
    mnuVisibleProcess->setCheckable(true);
    mnuVisibleProcess->setChecked(m_visibleProcess);
    mnuShowLog = item(mnuView, "mnuShowLog", QStringLiteral("Show log of tranlate"));
    mnuShowLog->setCheckable(true);
    mnuShowLog->setChecked(m_showLog);
    // Conversion as you type.
    mnuLiveTrans = item(mnuView, "mnuLiveTrans", QStringLiteral("Convert as you type"));
    // This switch and the next two start unchecked; no member flag of the window stands behind
    // them. The first two are handed to LiveConversion and DictionaryCheck in the constructor.
    mnuLiveTrans->setCheckable(true);
    mnuDictionary = item(mnuView, "mnuDictionary", QStringLiteral("Check against the dictionary"));
    mnuDictionary->setCheckable(true);
    mnuWordCapitals = item(mnuView, "mnuWordCapitals", QStringLiteral("Capitals by word"));
    mnuWordCapitals->setCheckable(true);
    separator(mnuView, "t4");
    mnuFont = item(mnuView, "mnuFont", QStringLiteral("Font..."));

    mnuQwest = menu("mnuQwest", QStringLiteral("?"));
    mnuAbout = item(mnuQwest, "mnuAbout", QStringLiteral("About"), QKeySequence(Qt::Key_F1));
}

// Places the controls by hand in twips, with no layout. Both boxes and the progress bar end at the
// same right edge: 120 + 8415 = 3480 + 5055 = 8535.
void frmMain::createControls() {
    srcText = new widgets::TextBox(m_client);
    srcText->setObjectName(QStringLiteral("srcText"));
    srcText->setGeometry(twipsRect(120, 480, 8415, 1935));
    srcText->setToolTip(QStringLiteral("Sourse text"));
    // Set before the filter is installed and before textChanged is connected, so the sample text
    // does not reach the window's handlers.
    srcText->setText(QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n"));
    // The box and its viewport both need the filter: keys go to the box itself, while mouse events
    // go to the viewport of a scroll area.
    srcText->installEventFilter(this);
    srcText->viewport()->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("Direction:"), m_client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(120, 2565, 1095, 255));
    Label1->installEventFilter(this);

    cmbNa = new QComboBox(m_client);
    cmbNa->setObjectName(QStringLiteral("cmbNa"));
    cmbNa->setGeometry(twipsRect(1200, 2550, 2175, 315));
    cmbNa->setToolTip(QStringLiteral("Направление перевода"));
    // The single entry until the load step; the loadFile hook appends the additional tables after
    // it.
    cmbNa->addItem(run::NaTranslateLR);

    endText = new widgets::TextBox(m_client);
    endText->setObjectName(QStringLiteral("endText"));
    endText->setGeometry(twipsRect(120, 3000, 8415, 1935));
    endText->setToolTip(QStringLiteral("Final, translated text"));
    endText->installEventFilter(this);
    endText->viewport()->installEventFilter(this);

    Progress = new QProgressBar(m_client);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setGeometry(twipsRect(3480, 2595, 5055, 255));
    Progress->setTextVisible(false);
    // Starts hidden. It shares its place with lblAbout, which spans 4920 to 6135 inside the bar's
    // 3480 to 8535 and, being created later, would lie on top.
    Progress->hide();

    lblAbout = new QLabel(QStringLiteral("О программе..."), m_client);
    lblAbout->setObjectName(QStringLiteral("lblAbout"));
    lblAbout->setGeometry(twipsRect(4920, 2640, 1215, 255));
    lblAbout->setToolTip(QStringLiteral("О программе..."));
    lblAbout->installEventFilter(this);
    lblAbout->hide();
}

// The toolbar is an ordinary child of the client area, not added through addToolBar, so the main
// window's docking does not move it.
void frmMain::createToolbar() {
    Toolb = new QToolBar(m_client);
    Toolb->setObjectName(QStringLiteral("Toolb"));
    Toolb->setGeometry(twipsRect(0, 0, ClientWidth, ToolbHeight));
    Toolb->setMovable(false);
    Toolb->setFloatable(false);
    Toolb->setIconSize(QSize(16, 16));
    Toolb->setToolButtonStyle(Qt::ToolButtonIconOnly);

    struct Button {
        QString tip;
        QStringList images;
        QString theme;
        QStyle::StandardPixmap fallback;
    };
    // The position in this array decides the button number: entry 0 is button 1, and "Перевести"
    // at entry 4 is button 5. toolbClick receives that number, so reordering entries changes what
    // the buttons do. The empty fourth entry holds the separator's place.
    const std::array<Button, 8> buttons = {{
        {QStringLiteral("Новый"),
         {QStringLiteral("new"), QStringLiteral("IMG1")},
         QStringLiteral("document-new"),
         QStyle::SP_FileIcon},
        {QStringLiteral("Открыть..."),
         {QStringLiteral("open"), QStringLiteral("IMG2")},
         QStringLiteral("document-open"),
         QStyle::SP_DialogOpenButton},
        {QStringLiteral("Сохранить как..."),
         {QStringLiteral("saveas"), QStringLiteral("save"), QStringLiteral("IMG3")},
         QStringLiteral("document-save-as"),
         QStyle::SP_DialogSaveButton},
        {},
        {QStringLiteral("Перевести"),
         {QStringLiteral("translate"), QStringLiteral("IMG7")},
         QStringLiteral("system-run"),
         QStyle::SP_MediaPlay},
        {QStringLiteral("Таблица символов"),
         {QStringLiteral("table"), QStringLiteral("IMG8")},
         QStringLiteral("x-office-spreadsheet"),
         QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Вставлять при вводе пробелы"),
         {QStringLiteral("spaces"), QStringLiteral("IMG9")},
         QStringLiteral("format-text-direction-ltr"),
         QStyle::SP_ArrowRight},
        {QStringLiteral("Поменять переводы местами"),
         {QStringLiteral("swap"), QStringLiteral("IMG10")},
         QStringLiteral("view-refresh"),
         QStyle::SP_BrowserReload},
    }};
    for (int i = 0; i < 8; ++i) {
        const Button& b = buttons[static_cast<size_t>(i)];
        QAction* a = nullptr;
        if (i == 3) {
            a = Toolb->addSeparator();
        } else {
            // The action has no text, so the tooltip has to be set explicitly.
            a = Toolb->addAction(toolbarIcon(b.images, b.theme, b.fallback), QString());
            a->setToolTip(b.tip);
        }
        a->setObjectName(QStringLiteral("ToolbButton%1").arg(i + 1));
        m_toolbButtons[static_cast<size_t>(i)] = a;
    }
    // Button 7 is a switch that stays pressed; spacingMode() reports its state. This must follow
    // the loop that fills m_toolbButtons.
    ToolbButton(7)->setCheckable(true);
    ToolbButton(7)->setChecked(false);
}

// Builds the bar as a child of the client area and puts six labels on it directly, bypassing
// QStatusBar's own arrangement of widgets.
void frmMain::createStatusBar() {
    StB = new QStatusBar(m_client);
    StB->setObjectName(QStringLiteral("StB"));
    StB->setSizeGripEnabled(false);
    StB->setGeometry(twipsRect(0, ClientHeight - StBHeight, ClientWidth, StBHeight));

    const std::array<QString, 6> tips = {QString(),
                                         QStringLiteral("Заглавные Вкл./Выкл."),
                                         QStringLiteral("Цифровая панель Вкл./Выкл."),
                                         QStringLiteral("Вставка/Замена"),
                                         QStringLiteral("Искомый символ"),
                                         QStringLiteral("Символ для сравнения")};
    // The panels are placed by hand, at their widths in twips; together they are 60 twips wider
    // than the window, so the last one is cut at the edge as it always was.
    int left = 0;
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(StB);
        panel->setObjectName(QStringLiteral("StBPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        panel->setIndent(i == 0 ? 3 : 0);
        panel->setToolTip(tips[static_cast<size_t>(i)]);
        const int width = PanelWidths[static_cast<size_t>(i)];
        // The width is the difference of two converted edges, not a converted width, so rounding
        // cannot open gaps or add up. Panel 1 ends at twipsToPixels(5200), exactly where panel 2
        // begins.
        panel->setGeometry(twipsToPixels(left), 1, twipsToPixels(left + width) - twipsToPixels(left),
                           twipsToPixels(StBHeight) - 1);
        left += width;
        m_panels[static_cast<size_t>(i)] = panel;
    }
    // Lets eventFilter see mouse events on the first panel, as a QLabel has no click signal.
    StBPanel(1)->installEventFilter(this);
    setPanelText(4, QStringLiteral("INS"));
}

// Menu items are connected through triggered, which setChecked does not emit, so code can correct
// a check mark without running its command.
void frmMain::connectCommands() {
    connect(srcText, &QPlainTextEdit::textChanged, this, &frmMain::srcTextChanged);
    connect(endText, &QPlainTextEdit::textChanged, this, &frmMain::endTextChanged);

    connect(mnuNewFile, &QAction::triggered, this, &frmMain::newFile);
    connect(mnuOpenFile, &QAction::triggered, this, &frmMain::openFile);
    connect(mnuSaveFileAs, &QAction::triggered, this, &frmMain::saveFileAs);
    // Goes through exitWindow, not straight to close(), so that an exit given during a run takes
    // its turn among the waiting commands.
    connect(mnuExit, &QAction::triggered, this, &frmMain::exitWindow);
    connect(mnuTrans, &QAction::triggered, this, &frmMain::RunTranslation);
    connect(mnuRep, &QAction::triggered, this, &frmMain::swapTexts);
    connect(mnuTransSelect, &QAction::triggered, this, &frmMain::switchTransSelect);
    connect(mnuCopyRes, &QAction::triggered, this, &frmMain::copyResult);
    connect(mnuStandartSymbols, &QAction::triggered, this, &frmMain::showStandartSymbols);
    connect(mnuAddTableSymbols, &QAction::triggered, this, &frmMain::showAddTableSymbols);
    connect(mnuVisibleProcess, &QAction::triggered, this, &frmMain::switchVisibleProcess);
    connect(mnuShowLog, &QAction::triggered, this, &frmMain::switchShowLog);
    // `on` is the state after the click. It is stored as 1 or 0 before live conversion is told.
    // m_live is still null when this is connected, which is fine because it is read only when the
    // item is triggered.
    connect(mnuWordCapitals, &QAction::triggered, this, [this](bool on) {
        settings::SaveRegString(settings::Company, settings::SectionApp, WordCapitalsSetting, on ? 1 : 0);
        m_live->optionsChanged();
    });
    connect(mnuFont, &QAction::triggered, this, &frmMain::chooseFont);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::showAbout);

    // `i` is captured by value, since the loop variable is gone by the time of a click. The
    // buttons report their number to toolbClick and share no QAction with the menu items, so
    // enabling or disabling one does not affect the other.
    for (int i = 1; i <= 8; ++i)
        connect(ToolbButton(i), &QAction::triggered, this, [this, i] { toolbClick(i); });
}
