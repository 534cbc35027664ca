#include "application/Application.h"
#include "application/RunningCopy.h"
#include "application/frmLoad.h"
#include "settings/Reg.h"
#include "startup/InstanceLock.h"
#include "widgets/MessageBox.h"

#include "TempSettings.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QString storedApp(const QString& name) {
    return settings::GetRegString(settings::Company, settings::SectionApp, name, QStringLiteral("missing"));
}

} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void wholeRun();
    void secondCopyIsRefused();
    void secondCopyBringsTheRunningWindowForward();
    void aRefusedStartReachesTheRunningCopy();
    void eachRequestReachesItsSignal_data();
    void eachRequestReachesItsSignal();
    void hiddenStartShowsNoWindowUntilAsked();
    void folderAtTheLockPathIsReportedAndTheProgramStarts();

private:
    QString lockName() const { return m_dir.filePath(QStringLiteral("tavrolin.lock")); }
    std::unique_ptr<TempSettings> m_settings;
    QTemporaryDir m_dir;
};

void TestApplication::wholeRun() {
    application::Application::Options options;
    options.splashInterval = 150;
    options.lockFileName = lockName();
    QPointer<QMainWindow> mainWindow;
    QStringList seen;
    application::Application* controller = nullptr;

    application::Application application(
        [&]() -> QWidget* {
            // The start-up pass of a first run has happened, the splash is gone from the screen.
            seen << QStringLiteral("main window made, splash %1, ExeName %2")
                        .arg(controller->splash()->isVisible() ? u"shown" : u"hidden",
                             storedApp(QStringLiteral("ExeName")));
            mainWindow = new QMainWindow;
            QTimer::singleShot(50, mainWindow, [&] {
                seen << QStringLiteral("main window %1").arg(mainWindow->isVisible() ? u"shown" : u"hidden");
                mainWindow->close();
                QTimer::singleShot(20, controller, [&] {
                    frmLoad* splash = controller->splash();
                    seen << (splash != nullptr && splash->isVisible() ? splash->lblStatus->text()
                                                                      : QStringLiteral("no shutdown splash"));
                });
            });
            return mainWindow;
        },
        options);
    controller = &application;

    QTimer::singleShot(20, &application, [&] {
        frmLoad* splash = application.splash();
        seen << (splash != nullptr && splash->isVisible() ? splash->lblStatus->text()
                                                          : QStringLiteral("no splash"));
    });
    QCOMPARE(application.run(), 0);
    QCOMPARE(seen,
             (QStringList{QStringLiteral("Запуск..."),
                          QStringLiteral("main window made, splash hidden, ExeName missing"),
                          QStringLiteral("main window shown"), QStringLiteral("Закрытие программы...")}));
    QVERIFY(mainWindow.isNull());
    // The shutdown pass of that first run records the program.
    QVERIFY(storedApp(QStringLiteral("ExeName")) != QStringLiteral("missing"));
    QVERIFY(storedApp(QStringLiteral("Symbols.ini")).endsWith(QStringLiteral("Symbols.ini")));
    QVERIFY(QApplication::quitOnLastWindowClosed());
    // The lock is given up at the end, so the next start is not refused.
    startup::InstanceLock next(lockName());
    QVERIFY(next.tryLock());
}

void TestApplication::secondCopyIsRefused() {
    startup::InstanceLock running(lockName());
    QVERIFY(running.tryLock());

    QList<widgets::MessageBox::Shown> notices;
    widgets::MessageBox::recordInstead(&notices);
    bool windowMade = false;
    application::Application::Options options;
    options.splashInterval = 20;
    options.lockFileName = lockName();
    application::Application application(
        [&]() -> QWidget* {
            windowMade = true;
            return new QWidget;
        },
        options);
    QCOMPARE(application.run(), 1);
    widgets::MessageBox::recordInstead(nullptr);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).text, QStringLiteral("Программа \"Tavrolin\" уже запущена"));
    QCOMPARE(notices.at(0).icon, QMessageBox::Critical);
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    QVERIFY(!windowMade);
    QVERIFY(!m_settings->sectionExists(settings::SectionApp));
    QVERIFY(!m_settings->sectionExists(settings::SectionSymbols));
    QVERIFY(running.isLocked());
}

// The copy that runs: another start brings its main window to the front, minimised or behind
// another window.
void TestApplication::secondCopyBringsTheRunningWindowForward() {
    application::Application::Options options;
    options.splashInterval = 20;
    options.lockFileName = lockName();
    const QString server = application::RunningCopy::serverNameFor(lockName());
    QPointer<QWidget> mainWindow;
    QWidget other;
    bool minimisedBefore = false;
    bool activeAfter = false;
    bool answered = false;
    application::Application application(
        [&]() -> QWidget* {
            mainWindow = new QWidget;
            QTimer::singleShot(50, mainWindow, [&] {
                other.show();
                other.activateWindow();
                mainWindow->showMinimized();
                minimisedBefore = mainWindow->isMinimized();
                answered = application::RunningCopy::askToShow(server);
                QTimer::singleShot(200, mainWindow, [&] {
                    activeAfter = !mainWindow->isMinimized() && mainWindow->isVisible() &&
                                  QApplication::activeWindow() == mainWindow;
                    mainWindow->close();
                });
            });
            return mainWindow;
        },
        options);
    QCOMPARE(application.run(), 0);
    QVERIFY(minimisedBefore);
    QVERIFY(answered);
    QVERIFY(activeAfter);
}

// The refused start asks the running copy, then says so.
void TestApplication::aRefusedStartReachesTheRunningCopy() {
    startup::InstanceLock running(lockName());
    QVERIFY(running.tryLock());
    application::RunningCopy first;
    QVERIFY(first.listen(application::RunningCopy::serverNameFor(lockName())));
    QSignalSpy asked(&first, &application::RunningCopy::showRequested);

    QList<widgets::MessageBox::Shown> notices;
    widgets::MessageBox::recordInstead(&notices);
    application::Application::Options options;
    options.lockFileName = lockName();
    application::Application second([]() -> QWidget* { return new QWidget; }, options);
    QCOMPARE(second.run(), 1);
    widgets::MessageBox::recordInstead(nullptr);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).text, QStringLiteral("Программа \"Tavrolin\" уже запущена"));
    QTRY_COMPARE(asked.size(), 1);
    // Nobody listening (a copy that cannot be reached): the start is refused all the same.
    QVERIFY(!application::RunningCopy::askToShow(lockName() + QStringLiteral(".none"), 100));
}

// `tavrolin --convert-selection` and a refused start ask the running copy different things.
void TestApplication::eachRequestReachesItsSignal_data() {
    QTest::addColumn<bool>("convert");
    QTest::newRow("show") << false;
    QTest::newRow("convert the selection") << true;
}
void TestApplication::eachRequestReachesItsSignal() {
    QFETCH(bool, convert);
    application::RunningCopy first;
    const QString server = application::RunningCopy::serverNameFor(lockName());
    QVERIFY(first.listen(server));
    QSignalSpy shown(&first, &application::RunningCopy::showRequested);
    QSignalSpy converted(&first, &application::RunningCopy::convertRequested);
    QVERIFY(convert ? application::RunningCopy::askToConvertSelection(server)
                    : application::RunningCopy::askToShow(server));
    QTRY_COMPARE(shown.size() + converted.size(), 1);
    QTest::qWait(100);
    QCOMPARE(converted.size(), convert ? 1 : 0);
    QCOMPARE(shown.size(), convert ? 0 : 1);
}

// --hidden: no start-up window and no main window, until another start asks for it.
void TestApplication::hiddenStartShowsNoWindowUntilAsked() {
    application::Application::Options options;
    options.splashInterval = 20;
    options.lockFileName = lockName();
    options.hidden = true;
    const QString server = application::RunningCopy::serverNameFor(lockName());
    QPointer<QWidget> mainWindow;
    bool hiddenAtFirst = false;
    bool noSplash = false;
    bool shownWhenAsked = false;
    application::Application* running = nullptr;
    application::Application application(
        [&]() -> QWidget* {
            mainWindow = new QWidget;
            QTimer::singleShot(100, mainWindow, [&] {
                hiddenAtFirst = !mainWindow->isVisible();
                noSplash = running->splash() == nullptr;
                QVERIFY(application::RunningCopy::askToShow(server));
                QTimer::singleShot(200, mainWindow, [&] {
                    shownWhenAsked = mainWindow->isVisible();
                    mainWindow->close();
                });
            });
            return mainWindow;
        },
        options);
    running = &application;
    QCOMPARE(application.run(), 0);
    QVERIFY(hiddenAtFirst);
    QVERIFY(noSplash);
    QVERIFY(shownWhenAsked);
}

void TestApplication::folderAtTheLockPathIsReportedAndTheProgramStarts() {
    QVERIFY(QDir().mkpath(lockName()));
    QList<widgets::MessageBox::Shown> boxes;
    widgets::MessageBox::recordInstead(&boxes);
    bool windowMade = false;
    application::Application::Options options;
    options.splashInterval = 20;
    options.lockFileName = lockName();
    application::Application application(
        [&]() -> QWidget* {
            windowMade = true;
            auto* window = new QWidget;
            QTimer::singleShot(0, window, &QWidget::close);
            return window;
        },
        options);
    QCOMPARE(application.run(), 0);
    widgets::MessageBox::recordInstead(nullptr);
    QVERIFY(windowMade);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.at(0).text.contains(QDir::toNativeSeparators(lockName())), qPrintable(boxes.at(0).text));
    QCOMPARE(boxes.at(0).icon, QMessageBox::Warning);
    QVERIFY(QDir().rmdir(lockName()));
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
