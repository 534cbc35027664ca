#include "stream/SliceReader.h"

#include "stream/StreamConvert.h"
#include "stream/UninitialisedBuffer.h"

#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <iterator>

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
        return ::poll(&p, 1, 3) == 0;
    }
#endif
    return m_device.bytesAvailable() == 0;
}

qint64 SliceReader::readAt(char* to, qint64 size, qint64 offset, QString& reason) const {
    qint64 got = 0;
#ifdef Q_OS_UNIX
    while (got < size) {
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
        const char* lineEnd = std::find(Back(data + got), Back(data), '\n').base();
        if (lineEnd != data)
            return at + (lineEnd - data);
        to = at;
    }
    return from;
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
