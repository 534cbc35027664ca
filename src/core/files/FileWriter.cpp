#include "files/FileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace {

/// Where a save goes, decided before anything is opened.
struct Target {
    enum Kind { Save, Direct, Unsupported, Refused } kind = Save;
    QString path;  ///< what is opened: the file itself, with links resolved for Save
    int error = 0; ///< Refused: the errno that stat gave
    bool fifo = false;
};

Target resolve(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            // Through links to the file itself, so that QSaveFile replaces the file, not the link.
            const QString real = QFileInfo(path).canonicalFilePath();
            return {Target::Save, real.isEmpty() ? path : real};
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))
            return {Target::Direct, path, 0, S_ISFIFO(st.st_mode)};
        if (S_ISDIR(st.st_mode))
            return {Target::Refused, path, EISDIR};
        return {Target::Unsupported, path};
    }
    const int error = errno;
    if (error != ENOENT)
        return {Target::Refused, path, error};
    // A link to a name that does not exist yet: create the file it names, keep the link.
    QString at = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            break;
        at = info.symLinkTarget();
    }
    return {Target::Save, at};
#else
    return {Target::Save, path};
#endif
}

} // namespace

FileWriter::FileWriter(QString path, Fifo fifo) : m_path(std::move(path)), m_fifo(fifo) {}

FileWriter::~FileWriter() {
    cancel();
}

FileResult<void> FileWriter::fail(FileErrorKind kind, const QString& reason) {
    m_error = FileError{kind, m_path, reason};
    return base::unexpected(*m_error);
}

FileResult<void> FileWriter::failWithErrno(int error) {
    return fail(FileErrorKind::CannotWrite, qt_error_string(error));
}

FileResult<void> FileWriter::open() {
    const Target target = resolve(m_path);
    switch (target.kind) {
    case Target::Unsupported:
        return fail(FileErrorKind::UnsupportedTarget, QString());
    case Target::Refused:
        return failWithErrno(target.error);
    case Target::Direct: {
#ifdef Q_OS_UNIX
        int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
        if (target.fifo && m_fifo == Fifo::FailWithoutReader)
            flags |= O_NONBLOCK;
        int fd = -1;
        do
            fd = ::open(QFile::encodeName(target.path).constData(), flags);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return failWithErrno(errno);
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            // Replaced by a regular file since it was looked at: save it the safe way.
            ::close(fd);
            return open();
        }
        if (flags & O_NONBLOCK)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_fd = fd;
        return {};
#else
        break;
#endif
    }
    case Target::Save:
        break;
    }
    m_save = std::make_unique<QSaveFile>(target.path);
    m_save->setDirectWriteFallback(false);
    errno = 0;
    // Unbuffered: each write reaches the system at once, so its errno is the write's own.
    if (!m_save->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        const QString qtReason = m_save->errorString();
        m_save.reset();
        return fail(FileErrorKind::CannotWrite,
                    qtReason.isEmpty() && error != 0 ? qt_error_string(error) : qtReason);
    }
    return {};
}

FileResult<void> FileWriter::write(QByteArrayView bytes) {
    if (m_error)
        return base::unexpected(*m_error);
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        const char* at = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, at, size_t(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return failWithErrno(errno);
            }
            at += n;
            left -= n;
        }
        return {};
    }
#endif
    if (!m_save)
        return failWithErrno(EBADF);
    errno = 0;
    if (m_save->write(bytes.data(), bytes.size()) != bytes.size()) {
        // Qt's own text here is often "Unknown error"; the errno of the failed write is not.
        const int error = errno;
        return fail(FileErrorKind::CannotWrite, error != 0 ? qt_error_string(error) : m_save->errorString());
    }
    return {};
}

FileResult<void> FileWriter::commit() {
    if (m_error) {
        cancel();
        return base::unexpected(*m_error);
    }
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            return failWithErrno(errno);
        return {};
    }
#endif
    if (!m_save)
        return failWithErrno(EBADF);
    errno = 0;
    if (!m_save->flush()) {
        const int error = errno;
        cancel();
        return fail(FileErrorKind::CannotWrite, error != 0 ? qt_error_string(error) : QString());
    }
#ifdef Q_OS_UNIX
    // QSaveFile syncs too but ignores the result; a full disk that defers its ENOSPC says so here.
    if (::fsync(m_save->handle()) != 0 && errno != EINVAL && errno != EROFS) {
        const int error = errno;
        cancel();
        return failWithErrno(error);
    }
#endif
    errno = 0;
    const bool committed = m_save->commit();
    const int error = errno;
    const QString qtReason = m_save->errorString();
    m_save.reset();
    if (!committed) {
        const bool unknown = qtReason.isEmpty() || qtReason == QLatin1String("Unknown error");
        return fail(FileErrorKind::CannotWrite, unknown && error != 0 ? qt_error_string(error) : qtReason);
    }
    return {};
}

void FileWriter::cancel() {
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
#endif
    if (m_save) {
        m_save->cancelWriting();
        m_save.reset();
    }
}

} // namespace files
