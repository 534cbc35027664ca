#pragma once

#include "files/FileError.h"

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace files {

/// Writes one file by the rules every save of the programs follows, so that nothing but the
/// file's content is ever changed:
/// - a new name or a regular file is written beside it through QSaveFile, flushed and synced, and
///   put in its place only once written whole: a failure leaves the old file as it was;
/// - a symbolic link to a regular file (or to a name that does not exist yet) writes the file it
///   points to in the same way, and the link stays;
/// - a character device or a FIFO, directly or through links, is written into directly, as any
///   Unix tool does (/dev/null, /dev/stdout, a terminal, a pipe), never replaced;
/// - a block device or a socket is refused (UnsupportedTarget), never touched.
/// Every error carries the path as given and the system's reason ("No space left on device").
/// Until commit() succeeds nothing has replaced the old file; destroying the writer before
/// that cancels the write.
class FileWriter {
public:
    /// What opening a FIFO without a reader does: wait until one comes, as a console program
    /// does, or fail at once ("No such device or address"), as a window must.
    enum class Fifo { WaitForReader, FailWithoutReader };

    explicit FileWriter(QString path, Fifo fifo = Fifo::FailWithoutReader);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    FileResult<void> open();
    /// Writes all of the bytes; after a failure every further call fails the same way.
    FileResult<void> write(QByteArrayView bytes);
    /// Flushes, syncs and puts a regular file in place; closes a device. Call once.
    FileResult<void> commit();
    /// Drops what was written to a regular file; a device keeps what it was given.
    void cancel();

    /// Whether the target is written into directly (a device or FIFO).
    bool direct() const { return m_fd >= 0; }

private:
    FileResult<void> fail(FileErrorKind kind, const QString& reason);
    FileResult<void> failWithErrno(int error);

    QString m_path;
    Fifo m_fifo;
    std::unique_ptr<QSaveFile> m_save;
    int m_fd = -1;
    std::optional<FileError> m_error;
};

} // namespace files
