#include "application/Application.h"

#include "application/frmLoad.h"
#include "platform/Platform.h"
#include "startup/InstanceLock.h"
#include "startup/StartupPass.h"
#include "startup/UiLanguage.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace application {

Application::Application(MainWindowFactory mainWindowFactory)
    : Application(std::move(mainWindowFactory), {}) {}

Application::Application(MainWindowFactory mainWindowFactory, Options options)
    : m_factory(std::move(mainWindowFactory)), m_options(std::move(options)) {}

Application::~Application() {
    delete m_mainWindow;
    delete m_splash;
}

int Application::run() {
    platform::initApplicationIdentity();
    startup::installQtTranslations(startup::userLanguage());

    startup::InstanceLock lock(m_options.lockFileName.isEmpty() ? startup::InstanceLock::defaultFileName()
                                                                : m_options.lockFileName);
    // A lock file that cannot be written at all says nothing about other copies: run unguarded.
    const bool locked = lock.tryLock();
    if (!locked && lock.refusal() == startup::InstanceLock::Refusal::FolderInTheWay)
        widgets::MessageBox::show(
            nullptr,
            QStringLiteral("На месте файла блокировки \"%1\" стоит папка: запуск второй "
                           "копии программы не будет замечен.")
                .arg(QDir::toNativeSeparators(lock.fileName())),
            QMessageBox::Warning);
    const QString serverName = RunningCopy::serverNameFor(lock.fileName());
    if (!locked && lock.heldByOther()) {
        RunningCopy::askToShow(serverName);
        widgets::MessageBox::show(nullptr, QStringLiteral("Программа \"Tavrolin\" уже запущена"),
                                  QMessageBox::Critical);
        return 1;
    }
    m_selection = std::make_unique<SelectionService>();
    connect(m_selection.get(), &SelectionService::showHideRequested, this, &Application::showOrHide);
    connect(m_selection.get(), &SelectionService::quitRequested, this, &Application::quit);
    m_selection->start();
    if (locked) {
        m_runningCopy.listen(serverName);
        connect(&m_runningCopy, &RunningCopy::showRequested, this, &Application::bringToFront);
        connect(&m_runningCopy, &RunningCopy::convertRequested, m_selection.get(),
                &SelectionService::convert);
    }

    // Between the main window's closing and the shutdown splash no window is visible; the run
    // ends by the splash's tick, not by the last window closing.
    const bool quitOnLastWindowClosed = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    if (m_options.hidden) {
        startup::runStartupPass(startup::currentProgramLocation());
        QMetaObject::invokeMethod(this, &Application::showMainWindow, Qt::QueuedConnection);
    } else {
        showSplash(false);
    }
    const int status = m_loop.exec();
    m_selection.reset();
    QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    return status;
}

void Application::showSplash(bool shutdown) {
    m_splash = new frmLoad(m_options.splashInterval);
    if (shutdown) {
        m_splash->OffProgramm = 1;
        connect(m_splash, &frmLoad::shutdownFinished, this, [this] {
            m_splash->deleteLater();
            m_loop.exit(0);
        });
    } else {
        connect(m_splash, &frmLoad::startupFinished, this, &Application::showMainWindow);
    }
    m_splash->load();
}

void Application::showMainWindow() {
    if (m_splash)
        m_splash->deleteLater();
    m_mainWindow = m_factory ? m_factory() : nullptr;
    if (m_mainWindow == nullptr) {
        m_loop.exit(1);
        return;
    }
    m_mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_mainWindow->installEventFilter(this);
    m_selection->attach(m_mainWindow);
    connect(m_mainWindow, &QObject::destroyed, this, [this] {
        // The window is still inside its destructor here; the shutdown splash comes after it.
        QMetaObject::invokeMethod(this, &Application::mainWindowClosed, Qt::QueuedConnection);
    });
    if (!m_options.hidden)
        m_mainWindow->show();
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    // With the tray icon on and the user's choice, closing the window only hides it.
    if (watched == m_mainWindow && event->type() == QEvent::Close && !m_quitting && m_selection &&
        m_selection->closeKeepsRunning()) {
        event->ignore();
        m_mainWindow->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void Application::showOrHide() {
    if (m_mainWindow && m_mainWindow->isVisible() && !(m_mainWindow->windowState() & Qt::WindowMinimized))
        m_mainWindow->hide();
    else
        bringToFront();
}

void Application::quit() {
    if (!m_mainWindow)
        return;
    m_quitting = true;
    m_mainWindow->close();
}

void Application::bringToFront() {
    if (!m_mainWindow)
        return;
    m_mainWindow->setWindowState((m_mainWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void Application::mainWindowClosed() {
    showSplash(true);
}

} // namespace application
