/*
 * Exercises InstanceLock through a lock file in a temporary folder, within one process and against
 * a second one. The second process is this same executable: started with "--hold" and a file name,
 * main tries the lock, prints the outcome and sleeps until it is killed; with other arguments it
 * runs the tests. The tests that need a lock left by some other writer put the file there by hand,
 * choosing its content and age. Nearly all tests share one path, so whatever lies there is removed
 * after each.
 */
#include "startup/InstanceLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

// A second process that takes the lock and holds it until it is killed, as a running copy would.
class LockHolder {
public:
    // start() returns before the child has tried the lock, so a test must see holds() return true
    // before it relies on the lock being taken.
    explicit LockHolder(const QString& fileName) {
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), fileName});
    }
    // The child sleeps for ever, so it has to be killed; waiting for its end keeps QProcess from
    // being destroyed while the child still runs.
    ~LockHolder() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Blocks until the child has printed a whole line, waiting up to 30 seconds for each piece of
    // output. Gives false on a timeout, on a child that ended without a line, and on "refused".
    bool holds() {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return false;
        return m_process.readLine().trimmed() == "locked";
    }
    // A kill gives the child no chance to run the InstanceLock destructor, which is what makes
    // this a crash and not an orderly exit. The second kill in the destructor then finds no
    // process and does nothing.
    void die() {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

class TestInstanceLock : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and each data row. The first call deletes a lock file; the second
    // deletes the directory that folderAtTheLockPathIsReported makes at the same path.
    void cleanup() {
        QFile::remove(lockName());
        QDir(lockName()).removeRecursively();
    }
    void secondLockRefusedWhileFirstHeld();
    void lockFreeAfterRelease();
    void runningCopyInAnotherProcessRefusesTheLock();
    void oldLockOfARunningCopyIsNotStale();
    void lockOfACrashedCopyIsTakenOver();
    void unwritableFolderIsNotAnotherCopy();
    void unreadableLockIsTakenOverOnceOld_data();
    void unreadableLockIsTakenOverOnceOld();
    void lockOfAnotherHostIsTakenOver();
    void lockOfAnotherProgramIsTakenOver();
    void folderAtTheLockPathIsReported();

private:
    // A negative age dates the file in the future. A failed check here returns only from this
    // helper: the test is marked as failed, but its caller goes on.
    void writeLock(const QByteArray& content, qint64 ageMs) const {
        QFile file(lockName());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
        // Buffered bytes must reach the file before its time is set, as a later write would move
        // the modification time back to now.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs),
                                 QFileDevice::FileModificationTime));
    }
    QString lockName() const { return m_dir.filePath(QStringLiteral("tavrolin.lock")); }
    QTemporaryDir m_dir;
};

void TestInstanceLock::secondLockRefusedWhileFirstHeld() {
    startup::InstanceLock first(lockName());
    QVERIFY(first.tryLock());
    startup::InstanceLock second(lockName());
    QVERIFY(!second.tryLock());
    QVERIFY(second.heldByOther());
    QVERIFY(!second.isLocked());
}

void TestInstanceLock::lockFreeAfterRelease() {
    {
        startup::InstanceLock first(lockName());
        QVERIFY(first.tryLock());
        first.unlock();
        // This lock is still held when the block ends, so the third one can succeed only if
        // destruction releases the lock as unlock() does.
        startup::InstanceLock second(lockName());
        QVERIFY(second.tryLock());
    }
    startup::InstanceLock third(lockName());
    QVERIFY(third.tryLock());
}

void TestInstanceLock::runningCopyInAnotherProcessRefusesTheLock() {
    LockHolder holder(lockName());
    QVERIFY(holder.holds());
    startup::InstanceLock lock(lockName());
    QVERIFY(!lock.tryLock());
    QVERIFY(lock.heldByOther());
}

void TestInstanceLock::oldLockOfARunningCopyIsNotStale() {
    LockHolder holder(lockName());
    QVERIFY(holder.holds());
    QFile file(lockName());
    // ReadWrite without Truncate keeps the holder's content, so only the age changes: two days
    // old, yet the owner is alive and the lock must stand.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    file.close();
    startup::InstanceLock lock(lockName());
    QVERIFY(!lock.tryLock());
}

void TestInstanceLock::lockOfACrashedCopyIsTakenOver() {
    LockHolder holder(lockName());
    QVERIFY(holder.holds());
    holder.die();
    // Shows that the kill left the file behind; without it, the takeover below would be no more
    // than taking a free lock.
    QVERIFY(QFile::exists(lockName()));
    startup::InstanceLock lock(lockName());
    QVERIFY(lock.tryLock());
}

void TestInstanceLock::unwritableFolderIsNotAnotherCopy() {
    // The parent folders do not exist, so the file cannot be created. That must be told apart from
    // a refusal caused by another running copy.
    startup::InstanceLock lock(m_dir.filePath(QStringLiteral("missing/folder/tavrolin.lock")));
    QVERIFY(!lock.tryLock());
    QVERIFY(!lock.heldByOther());
}

void TestInstanceLock::unreadableLockIsTakenOverOnceOld_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("taken");
    // Two seconds past the limit, so the rows do not hang on file time rounding. The last row uses
    // the negated value: a file dated that far ahead must be taken over too, while an empty one of
    // age 0 must be respected.
    const int old = startup::InstanceLock::AbandonedAgeMs + 2000;
    QTest::newRow("empty, old") << QByteArray() << old << true;
    QTest::newRow("garbage, old") << QByteArray("\x01\xffnot a lock\n\n") << old << true;
    QTest::newRow("no process id, old") << QByteArray("\ntavrolin\nhost\n") << old << true;
    QTest::newRow("empty, just written") << QByteArray() << 0 << false;
    QTest::newRow("garbage, from the future") << QByteArray("x") << -old << true;
}

void TestInstanceLock::unreadableLockIsTakenOverOnceOld() {
    QFETCH(QByteArray, content);
    QFETCH(int, ageMs);
    QFETCH(bool, taken);
    writeLock(content, ageMs);
    startup::InstanceLock lock(lockName());
    QCOMPARE(lock.tryLock(), taken);
    QCOMPARE(lock.heldByOther(), !taken);
}

void TestInstanceLock::lockOfAnotherHostIsTakenOver() {
    // This very process, alive, but named on another host: no copy on this host holds it.
    writeLock(QByteArray::number(QCoreApplication::applicationPid()) +
                  "\ntst_instancelock\nanother-host.invalid\n",
              0);
    // With an age of 0 the takeover cannot come from the file being old; the host line has to
    // decide it.
    startup::InstanceLock lock(lockName());
    QVERIFY(lock.tryLock());
}

void TestInstanceLock::lockOfAnotherProgramIsTakenOver() {
    // Process 1 is alive on every host, and never this program.
    writeLock("1\ntavrolin\n" + QSysInfo::machineHostName().toUtf8() + "\n", 0);
    startup::InstanceLock lock(lockName());
    QVERIFY(lock.tryLock());
}

void TestInstanceLock::folderAtTheLockPathIsReported() {
    QVERIFY(QDir().mkpath(lockName()));
    startup::InstanceLock lock(lockName());
    QVERIFY(!lock.tryLock());
    QCOMPARE(lock.refusal(), startup::InstanceLock::Refusal::FolderInTheWay);
    QVERIFY(!lock.heldByOther());
    QCOMPARE(lock.fileName(), lockName());
}

int main(int argc, char* argv[]) {
    // Checked before QTest sees the arguments, since it would reject an option it does not know.
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0) {
        QCoreApplication application(argc, argv);
        startup::InstanceLock lock(QString::fromLocal8Bit(argv[2]));
        std::puts(lock.tryLock() ? "locked" : "refused");
        // Output to a pipe is buffered in full and this process never exits by itself, so without
        // the flush the parent would wait in vain for the line.
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    QCoreApplication application(argc, argv);
    TestInstanceLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instancelock.moc"
