#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

namespace application {

/// How a second start reaches the copy that is running: the running copy listens on a local
/// socket (a Unix socket beside its lock file, a named pipe on Windows), and a refused start
/// asks it through there to bring its window to the front; `tavrolin --convert-selection` asks
/// it to convert the selection.
class RunningCopy : public QObject {
    Q_OBJECT
public:
    /// The socket of the copies that share the lock file `lockFileName`.
    static QString serverNameFor(const QString& lockFileName);

    explicit RunningCopy(QObject* parent = nullptr);

    /// Listens on `serverName`, taking over a socket left by a copy that ended without removing
    /// it (the caller holds the lock, so no live copy listens there). False when it cannot; the
    /// program then runs without being reachable.
    bool listen(const QString& serverName);

    /// From a start that was refused: asks the copy listening on `serverName` to bring its window
    /// to the front. Waits at most `timeoutMs` for the socket; false when nobody answered.
    static bool askToShow(const QString& serverName, int timeoutMs = 1000);
    /// From `tavrolin --convert-selection`: asks the copy listening on `serverName` to convert
    /// the selection of the focused program. False when nobody answered.
    static bool askToConvertSelection(const QString& serverName, int timeoutMs = 1000);

signals:
    /// Another start asked for the window.
    void showRequested();
    /// `tavrolin --convert-selection` asked for the selection command.
    void convertRequested();

private:
    void takeConnection();
    static bool ask(const QString& serverName, const QByteArray& request, int timeoutMs);

    QLocalServer m_server;
};

} // namespace application
