#pragma once

#include "application/RunningCopy.h"
#include "application/SelectionService.h"
#include "application/frmLoad.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace application {

/// Runs the program from start to end: refuses a second copy, shows the start-up window, then
/// the main window, and after the main window has closed the start-up window again for shutdown.
class Application : public QObject {
    Q_OBJECT
public:
    /// Makes the main window. Its constructor is its load step (captions included). The
    /// controller shows it, deletes it when it is closed, and takes the close as the end of the
    /// run: the window unloads its own secondary windows when it closes.
    using MainWindowFactory = std::function<QWidget*()>;
    struct Options {
        int splashInterval = 2000; ///< how long the start-up window stays, in milliseconds
        QString lockFileName;      ///< empty: InstanceLock::defaultFileName()
        /// `tavrolin --hidden`: no start-up window, and the main window stays hidden until asked
        /// for (the tray's Show/Hide, or a second start).
        bool hidden = false;
    };

    explicit Application(MainWindowFactory mainWindowFactory);
    Application(MainWindowFactory mainWindowFactory, Options options);
    ~Application() override;

    /// Runs the whole flow in an event loop of its own; needs a QApplication. Returns 0 after a
    /// normal shutdown, 1 when another copy was already running (nothing else happened then but
    /// a request to that copy to bring its window to the front and a critical message box,
    /// titled "Tavrolin", that says so) or the factory gave no window. While it runs, a refused
    /// start brings the main window to the front.
    int run();

    /// The main window while it is open, for tests.
    QWidget* mainWindow() const { return m_mainWindow; }
    /// The start-up window while one is shown, for tests.
    frmLoad* splash() const { return m_splash; }
    /// The selection command with its shortcut and tray icon, once run() has started.
    SelectionService* selection() const { return m_selection.get(); }

private:
    void showSplash(bool shutdown);
    void showMainWindow();
    void mainWindowClosed();
    void bringToFront();
    void showOrHide();
    void quit();
    bool eventFilter(QObject* watched, QEvent* event) override;

    MainWindowFactory m_factory;
    Options m_options;
    QEventLoop m_loop;
    QPointer<QWidget> m_mainWindow;
    QPointer<frmLoad> m_splash;
    RunningCopy m_runningCopy;
    std::unique_ptr<SelectionService> m_selection;
    bool m_quitting = false; ///< the tray's Quit: the close ends the program even with the tray on
};

} // namespace application
