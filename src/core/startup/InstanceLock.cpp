#include "startup/InstanceLock.h"

#include "platform/Platform.h"

namespace startup {

QString InstanceLock::defaultFileName() {
    return platform::joinFolderAndFile(platform::runtimeFolder(), QStringLiteral("tavrolin.lock"), u'/');
}

InstanceLock::InstanceLock(const QString& fileName) : m_lock(fileName) {
    // By default QLockFile takes a lock older than 30 s for abandoned even while its holder runs
    // (only the holder's file lock may still save it, and not on every file system); the program
    // runs for hours, so only a dead holder may make the lock stale.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::tryLock() {
    return m_lock.tryLock(0);
}

bool InstanceLock::isLocked() const {
    return m_lock.isLocked();
}

void InstanceLock::unlock() {
    m_lock.unlock();
}

} // namespace startup
