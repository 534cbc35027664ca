#pragma once

#include <QWidget>

class QLabel;
class QTimer;

/// The start-up window: a frameless splash that records the program in the settings store and
/// stays on screen for one timer interval, at start-up ("Запуск...") and again at shutdown
/// ("Закрытие программы...", OffProgramm = 1). A window is shown once; shutdown makes a new one.
class frmLoad : public QWidget {
    Q_OBJECT
public:
    /// How long the window stays on screen, in milliseconds.
    static constexpr int DefaultInterval = 2000;

    /// timerInterval is the time from load() to the tick; only tests pass anything but the default.
    explicit frmLoad(int timerInterval = DefaultInterval, QWidget* parent = nullptr);

    /// 1 while the window is shown for shutdown; 0 at start-up.
    qint16 OffProgramm = 0;

    /// The load step: the store pass of startup::runStartupPass for this program, the status text and
    /// the timer; then shows the window, centred. A second copy is refused before this runs.
    void load();

    QLabel* PicLoad;
    QLabel* lblStatus;
    QTimer* Timer;

signals:
    /// The tick at start-up: the window has hidden itself and the main window is due.
    void startupFinished();
    /// The tick at shutdown: the window has hidden itself and the program is to end.
    void shutdownFinished();

private:
    void timerTick();
};
