/*
 * Reads a device along two paths that do not disturb each other: read() consumes bytes in sequence
 * and moves the descriptor's offset, while readAt() takes absolute offsets and leaves that one
 * alone. The constructor settles which paths exist, and the other methods follow the descriptor it
 * kept. lastLineStart() and plainAsciiEnd() look through the file with readAt(), so they need
 * canReadAt() and can run ahead of read(). A caller that handled a range by offset then uses
 * seek() to move read() past it.
 */
#include "stream/SliceReader.h"

#include "stream/StreamConvert.h"
#include "stream/UninitialisedBuffer.h"
#include "text/EncodingSniffer.h"

#include <QFileDevice>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace stream {

SliceReader::SliceReader(QIODevice& device) : m_device(device) {
#ifdef Q_OS_UNIX
    auto* file = qobject_cast<QFileDevice*>(&device);
    if (file && file->handle() >= 0) {
        m_fd = file->handle();
        struct stat st {};
        // A descriptor that fstat() cannot describe counts as a pipe, so m_start stays -1 and
        // positioned reads stay off.
        m_pipe = ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode);
        if (!m_pipe) {
            m_start = ::lseek(m_fd, 0, SEEK_CUR);
            m_size = st.st_size;
        }
        return;
    }
#endif
    m_pipe = device.isSequential();
}

qint64 SliceReader::read(char* to, qint64 size) {
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        for (;;) {
            const ssize_t got = ::read(m_fd, to, size_t(size));
            if (got >= 0)
                return got;
            // A signal that interrupts the call before any byte arrived is no failure, so the read
            // is tried again.
            if (errno != EINTR) {
                m_reason = qt_error_string(errno);
                return -1;
            }
        }
    }
#endif
    const qint64 got = m_device.read(to, size);
    if (got < 0)
        m_reason = m_device.errorString();
    return got;
}

bool SliceReader::wouldWait() {
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        pollfd p{m_fd, POLLIN, 0};
        // poll() gives 0 only when the 3 ms run out. A hang-up or an error gives another value, so
        // the caller goes on to read() and learns of the end or the failure there.
        return ::poll(&p, 1, 3) == 0;
    }
#endif
    return m_device.bytesAvailable() == 0;
}

qint64 SliceReader::readAt(char* to, qint64 size, qint64 offset, QString& reason) const {
    qint64 got = 0;
#ifdef Q_OS_UNIX
    while (got < size) {
        // pread() may return less than asked before the end, hence the loop; it leaves the shared
        // offset alone, so threads need only their own buffer and reason.
        const ssize_t n = ::pread(m_fd, to + got, size_t(size - got), off_t(offset + got));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            reason = qt_error_string(errno);
            return -1;
        }
        got += n;
    }
#else
    Q_UNUSED(to);
    Q_UNUSED(size);
    Q_UNUSED(offset);
    Q_UNUSED(reason);
#endif
    return got;
}

qint64 SliceReader::lastLineStart(qint64 from, qint64 end, qint64 reach) {
    Buffer<char> bytes(size_t(std::min<qint64>(ReadSliceBytes, std::max<qint64>(end - from, 0))));
    for (qint64 to = end; to > from && end - to < reach;) {
        const qint64 at = std::max(from, to - qint64(bytes.size()));
        const qint64 got = readAt(bytes.data(), to - at, at, m_reason);
        if (got < 0)
            return -1;
        using Back = std::reverse_iterator<const char*>;
        const char* data = bytes.data();
        // The search runs backwards, and base() of the hit points just past the line end: for
        // "ab\ncd\nefgh" read from 0 the last one is at 5 and the result is 6. Without a hit
        // base() is data itself, and the slice before is read.
        const char* lineEnd = std::find(Back(data + got), Back(data), '\n').base();
        if (lineEnd != data)
            return at + (lineEnd - data);
        to = at;
    }
    return from;
}

qint64 SliceReader::plainAsciiEnd(qint64 from, qint64 end, int threads, QString& reason) const {
    // A stretch for each thread of at least this much: a thread costs about what it reads in this.
    constexpr qint64 LeastStretch = 2 * 1024 * 1024;
    const qint64 length = std::max<qint64>(end - from, 0);
    // Rounded down, so no stretch falls below the least: 5 MiB with 8 threads gives 2 stretches of
    // 2.5 MiB.
    const int stretches = int(std::clamp<qint64>(length / LeastStretch, 1, std::max(threads, 1)));
    const qint64 stretch = (length + stretches - 1) / stretches;
    std::atomic<qint64> found{end};  // the first such byte found yet
    std::atomic<qint64> failed{end}; // the first offset that could not be read
    std::mutex reasonMutex;
    // Lowers the value to the offset unless it is lower already; a failed exchange reloads `seen`,
    // so a smaller offset from another thread is never overwritten.
    auto least = [](std::atomic<qint64>& value, qint64 offset) {
        for (qint64 seen = value.load(); offset < seen && !value.compare_exchange_weak(seen, offset);) {
        }
    };
    auto scan = [&](qint64 begin, qint64 stop) {
        Buffer<char> bytes(size_t(std::min<qint64>(ReadSliceBytes, std::max<qint64>(stop - begin, 1))));
        QString why;
        // A stale `found` costs at most some extra reading, as the result is taken after the
        // threads are joined.
        for (qint64 at = begin; at < stop && at < found.load(std::memory_order_relaxed);) {
            const qint64 got =
                readAt(bytes.data(), std::min<qint64>(qint64(bytes.size()), stop - at), at, why);
            if (got < 0) {
                least(failed, at);
                const std::lock_guard lock(reasonMutex);
                // Keeps the reason of the earliest failure, whichever thread gets the mutex first.
                if (failed.load() == at)
                    reason = why;
                return;
            }
            if (got == 0)
                return; // the file is shorter than it was: what follows is read as it comes
            const qsizetype plain = text::plainAsciiLength(QByteArrayView(bytes.data(), got));
            if (plain < got) {
                least(found, at + plain);
                return;
            }
            at += got;
        }
    };
    std::vector<std::thread> others;
    for (int k = 1; k < stretches; ++k)
        others.emplace_back(scan, from + k * stretch, std::min(end, from + (k + 1) * stretch));
    scan(from, std::min(end, from + stretch));
    // The threads use this call's locals by reference, so they must end before it returns.
    for (std::thread& t : others)
        t.join();
    // A stretch that could not be read matters only before the first byte found.
    return failed.load() < found.load() ? -1 : found.load();
}

bool SliceReader::seek(qint64 offset) {
#ifdef Q_OS_UNIX
    if (::lseek(m_fd, off_t(offset), SEEK_SET) >= 0)
        return true;
    m_reason = qt_error_string(errno);
#else
    Q_UNUSED(offset);
#endif
    return false;
}

qint64 SliceReader::position() const {
#ifdef Q_OS_UNIX
    return ::lseek(m_fd, 0, SEEK_CUR);
#else
    return m_device.pos();
#endif
}

} // namespace stream
