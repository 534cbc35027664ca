/*
 * Runs the selection command for a global shortcut, a tray item or a command-line start, and shows
 * its messages to the user. In the running program the constructor builds the platform, the
 * command on top of it and then the tray; start() takes the stored shortcut, and attach() adds
 * menu items to a main window. The command-line function first tries to hand the request to a
 * running copy. When that fails, it builds a platform and command of its own and waits in a local
 * event loop.
 */
#include "application/SelectionService.h"

#include "application/RunningCopy.h"
#include "platform/Platform.h"
#include "selection/DesktopNotification.h"
#include "selection/ShortcutSetting.h"
#include "selection/frmShortcut.h"
#include "startup/InstanceLock.h"
#include "startup/StringTable.h"
#include "startup/UiLanguage.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace application {

namespace {

/// The shipped tables, built into the program.
const QString BuiltInTables = QStringLiteral(":/tables/Symbols.ini");

/// A menu text of the string table, in the user's language.
QString tableCaption(int id) {
    // The language is looked up at each call, but a menu item keeps the text it was made with.
    return startup::LoadResString(id, startup::userLanguage());
}

/// A notification's text (messages are not in the string table), in the user's language.
QString caption(const char* english, const char* russian) {
    return startup::userLanguage() == startup::Language::Russian ? QString::fromUtf8(russian)
                                                                 : QString::fromUtf8(english);
}

} // namespace

SelectionService::SelectionService(std::unique_ptr<selection::SelectionPlatform> platform, QObject* parent)
    : QObject(parent), m_platform(platform ? std::move(platform) : selection::SelectionPlatform::create()) {
    // The command works on *m_platform, which is declared before it and so destroyed after it. The
    // parameter `platform` may have been moved from by now; in `platform::` the name still means
    // the namespace, as lookup before `::` ignores variables.
    m_command = std::make_unique<selection::SelectionCommand>(
        *m_platform, selection::SelectionCommand::Places{platform::symbolsFileLocation(), BuiltInTables},
        [this](const QString& text) { notify(text); });
    connect(m_platform.get(), &selection::SelectionPlatform::shortcutPressed, this,
            &SelectionService::convert);
    createTray();
}

// Defined here because the header only declares QMenu, and the unique_ptr needs the full type to
// delete it.
SelectionService::~SelectionService() = default;

void SelectionService::start() {
    takeShortcut(selection::storedShortcut());
}

bool SelectionService::takeShortcut(const QKeySequence& keys) {
    if (m_platform->setShortcut(keys))
        return true;
    // The prefix test also covers names such as "wayland-egl". There the user is sent to the
    // desktop's own settings, since choosing other keys would not help.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        notify(caption("This desktop gives programs no shortcuts of their own: give the command "
                       "tavrolin --convert-selection a shortcut in the desktop's keyboard settings.",
                       "Этот рабочий стол не даёт программам своих сочетаний клавиш: назначьте команде "
                       "tavrolin --convert-selection сочетание в настройках клавиатуры рабочего стола."));
    else
        notify(caption("The keys %1 that convert a selection are taken by another program: choose others in "
                       "the Translation menu.",
                       "Сочетание %1 для перевода выделенного текста занято другой программой: выберите "
                       "другое в меню «Перевод».")
                   .arg(keys.toString(QKeySequence::NativeText)));
    return false;
}

void SelectionService::createTray() {
    // Without a tray m_tray stays null, which attach(), notify() and closeKeepsRunning() test for.
    // The check is made once, so a tray that appears later is not picked up.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // setContextMenu() does not take ownership, so the menu is held in m_trayMenu.
    m_trayMenu = std::make_unique<QMenu>();
    QAction* showHide = m_trayMenu->addAction(tableCaption(141));
    connect(showHide, &QAction::triggered, this, &SelectionService::showHideRequested);
    QAction* convertItem = m_trayMenu->addAction(tableCaption(142));
    connect(convertItem, &QAction::triggered, this, &SelectionService::convert);
    m_trayMenu->addSeparator();
    QAction* quit = m_trayMenu->addAction(tableCaption(143));
    connect(quit, &QAction::triggered, this, &SelectionService::quitRequested);
    m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/images/tavrolin-32.png")), this);
    m_tray->setToolTip(QStringLiteral("Tavrolin"));
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A right click can arrive here too, with the reason Context; it must only open the menu.
        if (reason == QSystemTrayIcon::Trigger)
            emit showHideRequested();
    });
    m_tray->show();
}

// Call it once per window: each call adds new items. A null window only clears the stored pointer.
void SelectionService::attach(QWidget* mainWindow) {
    m_mainWindow = mainWindow;
    if (mainWindow == nullptr)
        return;
    if (auto* translate = mainWindow->findChild<QMenu*>(QStringLiteral("mnuTranslate"))) {
        // The window owns the item, so the item and its connection go with it and a later window
        // gets its own.
        auto* item = new QAction(tableCaption(139), mainWindow);
        item->setObjectName(QStringLiteral("mnuSelectionShortcut"));
        translate->addSeparator();
        translate->addAction(item);
        connect(item, &QAction::triggered, this, &SelectionService::editShortcut);
    }
    if (auto* view = mainWindow->findChild<QMenu*>(QStringLiteral("mnuView"))) {
        auto* item = new QAction(tableCaption(140), mainWindow);
        item->setObjectName(QStringLiteral("mnuCloseToTray"));
        item->setCheckable(true);
        // Set before toggled is connected, so showing the stored value does not write it back.
        item->setChecked(selection::storedCloseToTray());
        // Without a tray closeKeepsRunning() is false whatever is ticked, so the item is greyed
        // out.
        item->setEnabled(m_tray != nullptr);
        view->addAction(item);
        connect(item, &QAction::toggled, this, [](bool on) { selection::storeCloseToTray(on); });
    }
}

void SelectionService::convert() {
    m_command->run();
}

void SelectionService::editShortcut() {
    const QKeySequence before = selection::storedShortcut();
    // While the window records keys, the shortcut is not taken: pressing it there records it.
    m_platform->setShortcut({});
    selection::frmShortcut dialog(before, startup::userLanguage(), m_mainWindow);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // After a cancel this is the old shortcut, so the call below takes it back and nothing is
    // stored.
    const QKeySequence chosen = accepted ? dialog.keys() : before;
    // Keys are stored only once the platform has taken them. If A is stored and B is refused, the
    // message names B, A is taken again and the setting still says A.
    if (m_platform->setShortcut(chosen)) {
        if (accepted)
            selection::storeShortcut(chosen);
        return;
    }
    widgets::MessageBox::show(m_mainWindow,
                              caption("The keys %1 are taken by another program; the keys stay as they were.",
                                      "Сочетание %1 занято другой программой; остаётся прежнее.")
                                  .arg(chosen.toString(QKeySequence::NativeText)),
                              QMessageBox::Warning);
    takeShortcut(before);
}

bool SelectionService::closeKeepsRunning() const {
    return m_tray != nullptr && m_tray->isVisible() && selection::storedCloseToTray();
}

void SelectionService::notify(const QString& text) {
    // With no visible icon, or no support for bubbles, the message would be lost in the tray.
    if (m_tray != nullptr && m_tray->isVisible() && QSystemTrayIcon::supportsMessages())
        m_tray->showMessage(QStringLiteral("Tavrolin"), text);
    else
        selection::notifyDesktop(text);
}

int convertSelectionCommand(const QString& lockFileName) {
    platform::initApplicationIdentity();
    const QString lock = lockFileName.isEmpty() ? startup::InstanceLock::defaultFileName() : lockFileName;
    // True means that the request was sent, not that the text was converted. The lock file name
    // must be the one the running copy uses, because the socket name is derived from it.
    if (RunningCopy::askToConvertSelection(RunningCopy::serverNameFor(lock)))
        return 0;
    const std::unique_ptr<selection::SelectionPlatform> platform = selection::SelectionPlatform::create();
    selection::SelectionCommand command(*platform, {platform::symbolsFileLocation(), BuiltInTables},
                                        [](const QString& text) { selection::notifyDesktop(text, true); });
    QEventLoop loop;
    // The command may finish inside run(). Calling quit() on a loop that is not running yet has no
    // effect, so without this flag exec() would wait for a signal that has already passed.
    bool finished = false;
    QObject::connect(&command, &selection::SelectionCommand::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    command.run();
    if (!finished)
        loop.exec();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard()) {
        QObject::connect(clipboard, &QClipboard::dataChanged, &loop, [&] {
            // dataChanged can also come from a change made by this process, so ownership is
            // checked again before the wait ends.
            if (!clipboard->ownsClipboard())
                loop.quit();
        });
        loop.exec();
    }
    return 0;
}

} // namespace application
