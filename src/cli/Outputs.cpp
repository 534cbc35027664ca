#include "Outputs.h"

#include "FileChecks.h"
#include "NativeNames.h"
#include "base/SystemReason.h"
#include "files/TextDocuments.h"

#include <QDir>
#include <QFileDevice>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace cli {

namespace {

/// Hands `text` to `write` as UTF-8 in slices, so that a large result is never held twice in
/// memory.
template <class Write> Step<void> writeInUtf8Slices(QStringView text, const Write& write) {
    constexpr qsizetype Slice = 1 << 20;
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (qsizetype at = 0; at < text.size(); at += Slice) {
        const QByteArray bytes = utf8.encode(text.sliced(at, std::min(Slice, text.size() - at)));
        if (Step<void> written = write(bytes); !written)
            return written;
    }
    return {};
}

/// The line end of the report's lines.
constexpr QByteArrayView LineEnd("\r\n");

} // namespace

Step<void> writeAll(QIODevice& out, QByteArrayView bytes, const QString& what) {
    while (!bytes.isEmpty()) {
        const qint64 written = out.write(bytes.data(), bytes.size());
        if (written <= 0)
            return failure(QStringLiteral("cannot write %1: %2").arg(what, reasonOf(out)));
        bytes = bytes.sliced(written);
    }
    return {};
}

Step<void> writeUtf8(QIODevice& out, QStringView text, const QString& what) {
    return writeInUtf8Slices(text, [&](QByteArrayView bytes) { return writeAll(out, bytes, what); });
}

Step<void> checkWritable(QIODevice& out, const QString& what) {
    // A write of nothing reaches the system, which refuses it on a closed descriptor or a full
    // device (/dev/full) and lets it pass on a file, a pipe or a terminal: the output fails
    // there whether or not anything is written to it.
    if (out.write("", 0) < 0)
        return failure(QStringLiteral("cannot write %1: %2").arg(what, reasonOf(out)));
#ifdef Q_OS_UNIX
    if (auto* file = qobject_cast<QFileDevice*>(&out); file && file->handle() >= 0)
        if (::write(file->handle(), "", 0) < 0)
            return failure(QStringLiteral("cannot write %1: %2").arg(what, base::systemReason(errno)));
#endif
    return {};
}

Step<void> closeOutput(QIODevice& out, const QString& what) {
    auto* file = qobject_cast<QFileDevice*>(&out);
    if (file && !file->flush())
        return failure(QStringLiteral("cannot write %1: %2").arg(what, reasonOf(*file)));
    if (Step<void> writable = checkWritable(out, what); !writable)
        return writable;
    out.close();
    if (file && file->error() != QFileDevice::NoError)
        return failure(QStringLiteral("cannot write %1: %2").arg(what, reasonOf(*file)));
    return {};
}

Target::Target(const QString& path, QIODevice& out, QIODevice& err, bool gathered)
    : m_path(path), m_said(shownName(path)) {
    if (isFileOf(path, out))
        m_stream = &out;
    else if (isFileOf(path, err))
        m_stream = &err;
    else
        m_file.emplace(path, files::FileWriter::Fifo::WaitForReader);
    if (m_stream && gathered) {
        m_gathered.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("tavrolin-convert-XXXXXX")));
        m_gatheredName =
            QStringLiteral("a temporary file in %1 for %2").arg(shownName(QDir::tempPath()), shownName(path));
    }
}

Step<void> Target::open() {
    if (m_file && hasInvalidBytes(m_path))
        return failure(QStringLiteral("cannot write %1: %2").arg(m_said, onlyInputs()));
    if (m_gathered && !m_gathered->open())
        return failure(QStringLiteral("cannot write %1: %2").arg(m_gatheredName, reasonOf(*m_gathered)));
    if (!m_file)
        return {};
    files::FileResult<void> opened = m_file->open();
    return opened ? Step<void>() : failure(fileErrorText(opened.error()));
}

Step<void> Target::write(QByteArrayView bytes) {
    if (m_gathered)
        return writeAll(*m_gathered, bytes, m_gatheredName);
    if (m_stream)
        return writeAll(*m_stream, bytes, m_said);
    if (m_lineEndDue && !bytes.isEmpty()) {
        m_lineEndDue = false;
        if (files::FileResult<void> written = m_file->write(LineEnd); !written)
            return failure(fileErrorText(written.error()));
    }
    m_written = m_written || !bytes.isEmpty();
    files::FileResult<void> written = m_file->write(bytes);
    return written ? Step<void>() : failure(fileErrorText(written.error()));
}

Step<void> Target::endInput() {
    if (m_file) {
        // Reports of several inputs in one file: each begins on a line of its own.
        m_lineEndDue = m_lineEndDue || m_written;
        m_written = false;
        return {};
    }
    if (!m_gathered)
        return {};
    if (!m_gathered->flush() || !m_gathered->seek(0))
        return failure(QStringLiteral("cannot write %1: %2").arg(m_gatheredName, reasonOf(*m_gathered)));
    QByteArray slice(256 * 1024, Qt::Uninitialized);
    bool ended = true; // nothing written, or a line end last
    for (;;) {
        const qint64 got = m_gathered->read(slice.data(), slice.size());
        if (got < 0)
            return failure(QStringLiteral("cannot read %1: %2").arg(m_gatheredName, reasonOf(*m_gathered)));
        if (got == 0)
            break;
        if (Step<void> written = writeAll(*m_stream, QByteArrayView(slice.data(), got), m_said); !written)
            return written;
        ended = false;
    }
    // The report's last line has no line end of its own: what follows in the stream (the next
    // result, a prompt) would go on on it.
    if (!ended)
        if (Step<void> written = writeAll(*m_stream, LineEnd, m_said); !written)
            return written;
    if (!m_gathered->resize(0) || !m_gathered->seek(0))
        return failure(QStringLiteral("cannot write %1: %2").arg(m_gatheredName, reasonOf(*m_gathered)));
    return {};
}

Step<void> Target::commit() {
    if (!m_file)
        return {};
    files::FileResult<void> committed = m_file->commit();
    return committed ? Step<void>() : failure(fileErrorText(committed.error()));
}

Step<void> Target::writeUtf8(QStringView text) {
    return writeInUtf8Slices(text, [this](QByteArrayView bytes) { return write(bytes); });
}

Step<void> save(Target& target, const QString& name, QStringView source, QStringView result) {
    const int filter = name.right(4).toLower() == u".rtf" ? 2 : 1;
    Step<void> failed;
    files::writeDocument(filter, source, result, [&](QByteArrayView bytes) {
        failed = target.write(bytes);
        return failed.has_value();
    });
    if (!failed)
        return failed;
    return target.commit();
}

} // namespace cli
