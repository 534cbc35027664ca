#include "application/RunningCopy.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>

namespace application {

namespace {

// What a refused start sends; anything else on the socket is ignored.
const QByteArray ShowRequest = QByteArrayLiteral("show\n");
// What `tavrolin --convert-selection` sends.
const QByteArray ConvertRequest = QByteArrayLiteral("convert-selection\n");
const qsizetype LongestRequest = std::max(ShowRequest.size(), ConvertRequest.size());
constexpr int ClientTimeoutMs = 5000;

} // namespace

QString RunningCopy::serverNameFor(const QString& lockFileName) {
#ifdef Q_OS_WIN
    // A pipe name may hold no backslash: the lock file's path is folded into it.
    return QStringLiteral("tavrolin-") +
           QString::fromLatin1(
               QCryptographicHash::hash(lockFileName.toUtf8(), QCryptographicHash::Md5).toHex());
#else
    // Beside the lock file: in the user's own runtime folder, not in the shared /tmp.
    return lockFileName + QStringLiteral(".socket");
#endif
}

RunningCopy::RunningCopy(QObject* parent) : QObject(parent) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &RunningCopy::takeConnection);
}

bool RunningCopy::listen(const QString& serverName) {
    if (m_server.listen(serverName))
        return true;
    if (m_server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(serverName);
    return m_server.listen(serverName);
}

void RunningCopy::takeConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto serve = [this, socket] {
            // The request is a few bytes; a client that sends more is cut off.
            if (socket->bytesAvailable() > LongestRequest) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request == ShowRequest)
                emit showRequested();
            else if (request == ConvertRequest)
                emit convertRequested();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, serve);
        // The request may have arrived with the connection.
        QMetaObject::invokeMethod(socket, serve, Qt::QueuedConnection);
        // A client that says nothing is not kept.
        QTimer::singleShot(ClientTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

bool RunningCopy::askToShow(const QString& serverName, int timeoutMs) {
    return ask(serverName, ShowRequest, timeoutMs);
}

bool RunningCopy::askToConvertSelection(const QString& serverName, int timeoutMs) {
    return ask(serverName, ConvertRequest, timeoutMs);
}

bool RunningCopy::ask(const QString& serverName, const QByteArray& request, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

} // namespace application
