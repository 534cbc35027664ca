#include "StandardStreams.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cli {

namespace {

/// A stream that was closed before the program started: every read and write fails.
class ClosedStream : public QIODevice {
public:
    explicit ClosedStream(OpenMode mode) {
        open(mode);
        setErrorString(qt_error_string(EBADF));
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

/// Whether the descriptor was closed; if so it now holds /dev/null.
bool fillIfClosed(int fd) {
#ifdef Q_OS_UNIX
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
        return false;
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
    return true;
#else
    Q_UNUSED(fd);
    return false;
#endif
}

std::unique_ptr<QIODevice> stream(int fd, FILE* file, QIODevice::OpenMode mode, bool closed) {
    if (closed)
        return std::make_unique<ClosedStream>(mode);
    auto device = std::make_unique<QFile>();
#ifdef Q_OS_UNIX
    Q_UNUSED(file);
    // The output's descriptor is closed by the device, so that a failing close is seen.
    device->open(fd, mode,
                 (mode & QIODevice::WriteOnly) && fd == 1 ? QFileDevice::AutoCloseHandle
                                                          : QFileDevice::DontCloseHandle);
#else
    Q_UNUSED(fd);
    device->open(file, mode);
#endif
    return device;
}

} // namespace

StandardStreams openStandardStreams() {
    const bool inClosed = fillIfClosed(0);
    const bool outClosed = fillIfClosed(1);
    fillIfClosed(2); // a closed standard error writes into /dev/null: nothing else can report it
    StandardStreams streams;
    streams.in = stream(0, stdin, QIODevice::ReadOnly, inClosed);
    streams.out = stream(1, stdout, QIODevice::WriteOnly | QIODevice::Unbuffered, outClosed);
    streams.err = stream(2, stderr, QIODevice::WriteOnly | QIODevice::Unbuffered, false);
    return streams;
}

} // namespace cli
