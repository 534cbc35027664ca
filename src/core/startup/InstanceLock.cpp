#include "startup/InstanceLock.h"

#include "platform/Platform.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace startup {

QString InstanceLock::defaultFileName() {
    return platform::joinFolderAndFile(platform::runtimeFolder(), QStringLiteral("tavrolin.lock"), u'/');
}

InstanceLock::InstanceLock(const QString& fileName) : m_fileName(fileName), m_lock(fileName) {
    // By default QLockFile takes a lock older than 30 s for abandoned even while its holder runs
    // (only the holder's file lock may still save it, and not on every file system); the program
    // runs for hours, so age alone never makes a readable lock stale. QLockFile itself takes over
    // a lock of this host whose process is dead or is another program; abandoned() adds the rest.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::abandoned() const {
    const QFileInfo info(m_fileName);
    if (!info.exists())
        return false; // given up meanwhile: the next try takes it
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.getLockInfo(&pid, &host, &application))
        return !host.isEmpty() && host != QSysInfo::machineHostName();
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    return age > AbandonedAgeMs || age < -AbandonedAgeMs;
}

bool InstanceLock::tryLock() {
    m_refusal = Refusal::None;
    if (QFileInfo(m_fileName).isDir()) {
        m_refusal = Refusal::FolderInTheWay;
        return false;
    }
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() == QLockFile::LockFailedError && abandoned()) {
        // Two copies starting together must not both remove the lock and each take a new one:
        // the check and the removal happen under a second lock, as QLockFile does for its own.
        QLockFile removal(m_fileName + QStringLiteral(".rmlock"));
        removal.setStaleLockTime(AbandonedAgeMs);
        if (removal.tryLock(AbandonedAgeMs) && abandoned())
            QFile::remove(m_fileName);
        removal.unlock();
        if (m_lock.tryLock(0))
            return true;
    }
    m_refusal = m_lock.error() == QLockFile::LockFailedError ? Refusal::HeldByOther : Refusal::CannotWrite;
    return false;
}

bool InstanceLock::isLocked() const {
    return m_lock.isLocked();
}

void InstanceLock::unlock() {
    m_lock.unlock();
}

} // namespace startup
