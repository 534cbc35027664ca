#pragma once

#include <QLockFile>
#include <QString>

namespace startup {

/// Keeps a single copy of the program running: a lock file that the running copy holds for its
/// lifetime. A lock held by a live copy on this host is never taken, however old it is. Any other
/// lock is taken over: one naming a dead process, a process that is not this program, or another
/// host, and, once it is AbandonedAge old, one that cannot be read at all (empty or garbage).
class InstanceLock {
public:
    /// Why tryLock() did not take the lock.
    enum class Refusal {
        None,           ///< the lock was taken
        HeldByOther,    ///< a running copy holds it
        FolderInTheWay, ///< a folder stands at the lock file's path
        CannotWrite,    ///< the lock file cannot be created (missing or read-only folder)
    };

    /// A lock file that cannot be read may belong to a copy that is writing it this moment; older
    /// than this, it is taken for abandoned.
    static constexpr int AbandonedAgeMs = 5000;

    /// The lock file of this user's copies of the program, in runtimeFolder().
    static QString defaultFileName();

    explicit InstanceLock(const QString& fileName = defaultFileName());
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// Takes the lock without waiting for its holder. False when another running copy holds it,
    /// or when the lock file cannot be created at all: refusal() says which.
    bool tryLock();
    /// Whether this object holds the lock.
    bool isLocked() const;
    /// Gives the lock up (the destructor does so too).
    void unlock();
    Refusal refusal() const { return m_refusal; }
    /// Whether the last refusal came from a running copy, rather than from a path the lock file
    /// could not be written to.
    bool heldByOther() const { return m_refusal == Refusal::HeldByOther; }
    const QString& fileName() const { return m_fileName; }

private:
    bool abandoned() const;

    QString m_fileName;
    QLockFile m_lock;
    Refusal m_refusal = Refusal::None;
};

} // namespace startup
