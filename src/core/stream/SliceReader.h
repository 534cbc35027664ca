#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

namespace stream {

/// Reads a device a slice at a time. A file device is read through its descriptor, so that a
/// read from a pipe returns what has arrived instead of waiting for a whole slice; a regular
/// file can also be read at any offset, on several threads at once.
class SliceReader {
public:
    explicit SliceReader(QIODevice& device);

    /// Whether the device is no regular file: its output is handed on after every slice.
    bool isPipe() const { return m_pipe; }

    /// Up to `size` bytes; 0 at the end, -1 on a failure (reason() says why).
    qint64 read(char* to, qint64 size);

    /// Whether the producer has stalled: nothing more arrived within a few milliseconds.
    bool wouldWait();

    QString reason() const { return m_reason; }

    /// Whether readAt() can read the file: a regular file, read through its descriptor.
    bool canReadAt() const { return m_start >= 0; }
    /// Where the bytes read so far began in the file, and where it ended when it was opened.
    qint64 start() const { return m_start; }
    qint64 size() const { return m_size; }

    /// Up to `size` bytes from `offset` of the file, fewer only at its end; -1 on a failure
    /// (`reason` says why). Safe on several threads at once.
    qint64 readAt(char* to, qint64 size, qint64 offset, QString& reason) const;

    /// Where the last line of the file's bytes from `from` to `end` starts: just past its last
    /// line end, looked for within `reach` bytes before `end`; `from` when there is none there.
    /// -1 on a failure (reason() says why).
    qint64 lastLineStart(qint64 from, qint64 end, qint64 reach);

    /// Where the first byte that is not plain ASCII (text::plainAsciiLength()) stands in the
    /// file's bytes from `from` to `end`: `end` when there is none, -1 on a failure (`reason`
    /// says why). The bytes are cut into a stretch for each of up to `threads` threads, which
    /// read with readAt(), each only as far as no byte has been found before.
    qint64 plainAsciiEnd(qint64 from, qint64 end, int threads, QString& reason) const;

    /// Reads on from `offset` of the file.
    bool seek(qint64 offset);
    /// Where the next read() of the file reads from.
    qint64 position() const;

private:
    QIODevice& m_device;
    int m_fd = -1;
    bool m_pipe = false;
    qint64 m_start = -1; // -1: no positioned reads
    qint64 m_size = 0;
    QString m_reason;
};

} // namespace stream
