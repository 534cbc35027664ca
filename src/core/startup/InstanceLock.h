#pragma once

#include <QLockFile>
#include <QString>

namespace startup {

/// Keeps a single copy of the program running: a lock file that the running copy holds for its
/// lifetime. A lock left behind by a copy that died is recognised by its dead process id and
/// taken over; a lock held by a live copy is never taken, however old it is.
class InstanceLock {
public:
    /// The lock file of this user's copies of the program, in runtimeFolder().
    static QString defaultFileName();

    explicit InstanceLock(const QString& fileName = defaultFileName());
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// Takes the lock without waiting. False when another running copy holds it, or when the lock
    /// file cannot be created at all.
    bool tryLock();
    /// Whether this object holds the lock.
    bool isLocked() const;
    /// Gives the lock up (the destructor does so too).
    void unlock();
    /// Whether the last refusal came from a running copy, rather than from a folder the lock file
    /// could not be written to.
    bool heldByOther() const { return m_lock.error() == QLockFile::LockFailedError; }

private:
    QLockFile m_lock;
};

} // namespace startup
