#pragma once

#include "selection/SelectionCommand.h"
#include "selection/SelectionPlatform.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace application {

/// The selection command of the running program with what reaches it: the global shortcut of
/// the settings, the notification-area icon (where the desktop has a tray) with Show/Hide, the
/// command and Quit, and the main window's items for the shortcut and for closing to the tray.
class SelectionService : public QObject {
    Q_OBJECT
public:
    /// `platform`: null for the window system's own (SelectionPlatform::create()).
    explicit SelectionService(std::unique_ptr<selection::SelectionPlatform> platform = nullptr,
                              QObject* parent = nullptr);
    ~SelectionService() override;

    /// Takes the stored shortcut; says so when another program holds it.
    void start();
    /// Plugs into the main window: its items mnuSelectionShortcut (in mnuTranslate) and
    /// mnuCloseToTray (in mnuView), found by objectName; a window without those menus gets none.
    void attach(QWidget* mainWindow);

    /// Runs the selection command (the shortcut, the tray item and `--convert-selection`).
    void convert();
    /// Opens frmShortcut; a combination accepted there is taken at once and stored.
    void editShortcut();
    /// Whether closing the main window only hides it: the tray icon is shown and the user asked for it.
    bool closeKeepsRunning() const;
    /// Says `text` to the user: in the tray icon's bubble, else in a desktop notification.
    void notify(const QString& text);

    selection::SelectionCommand& command() { return *m_command; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }

signals:
    /// The tray's Show/Hide.
    void showHideRequested();
    /// The tray's Quit.
    void quitRequested();

private:
    bool takeShortcut(const QKeySequence& keys);
    void createTray();

    std::unique_ptr<selection::SelectionPlatform> m_platform;
    std::unique_ptr<selection::SelectionCommand> m_command;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<QMenu> m_trayMenu;
    QPointer<QWidget> m_mainWindow;
};

/// `tavrolin --convert-selection`: asks the running copy (of the lock file `lockFileName`, empty
/// for the default one) to convert the selection; when none answers, runs the command here,
/// without a window. The clipboard restored here lives only as long as this process: it then
/// returns once another program has taken the clipboard, and at once when it holds none.
/// Needs a QApplication; returns the exit status.
int convertSelectionCommand(const QString& lockFileName = {});

} // namespace application
