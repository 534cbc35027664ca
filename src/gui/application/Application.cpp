#include "application/Application.h"

#include "application/frmLoad.h"
#include "platform/Platform.h"
#include "startup/InstanceLock.h"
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
    if (locked) {
        m_runningCopy.listen(serverName);
        connect(&m_runningCopy, &RunningCopy::showRequested, this, &Application::bringToFront);
    }

    // Between the main window's closing and the shutdown splash no window is visible; the run
    // ends by the splash's tick, not by the last window closing.
    const bool quitOnLastWindowClosed = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    showSplash(false);
    const int status = m_loop.exec();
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
    m_splash->deleteLater();
    m_mainWindow = m_factory ? m_factory() : nullptr;
    if (m_mainWindow == nullptr) {
        m_loop.exit(1);
        return;
    }
    m_mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_mainWindow, &QObject::destroyed, this, [this] {
        // The window is still inside its destructor here; the shutdown splash comes after it.
        QMetaObject::invokeMethod(this, &Application::mainWindowClosed, Qt::QueuedConnection);
    });
    m_mainWindow->show();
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
