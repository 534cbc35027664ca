/*
 * Reads a file or stream into the texts of the source and result boxes, and writes the two back
 * out. Input passes through readBounded(), which caps its size, then documentOf(), which picks
 * RTF, saved translation or plain text. Output goes slice by slice through a sink, which
 * saveDocument() connects to a FileWriter. Failures while reading and saving come back as
 * FileError values.
 */
#include "files/TextDocuments.h"

#include "files/RtfReader.h"
#include "files/RtfWriter.h"
#include "files/TranslationText.h"
#include "text/LineEnds.h"
#include "text/TextDecoding.h"

#include <QFile>
#include <QFileInfo>

namespace files {

namespace {

FileResult<Document> refused(FileErrorKind kind, const QString& path, const QString& reason = QString()) {
    return base::unexpected(FileError{kind, path, reason});
}

/// The document of a file's bytes, by the last four characters of its name.
FileResult<Document> documentOf(const QString& path, const QByteArray& bytes, const ReadOptions& options,
                                bool byExtension) {
    // A stream passes false and gets an empty extension, so it is always read as plain text, even
    // when its name ends in ".rtf".
    const QString extension = byExtension ? path.right(4).toUpper() : QString();
    if (extension == u".RTF") {
        std::optional<QString> text = rtfPlainText(bytes);
        if (!text)
            return refused(FileErrorKind::NotRtf, path);
        return Document{std::move(*text), std::nullopt, std::nullopt};
    }

    // Stays empty when the encoding is forced, since nothing was detected then.
    std::optional<text::TextEncoding> used;
    QString text;
    if (options.encoding.isEmpty()) {
        // A saved translation is told by its heading in whichever encoding it was saved in.
        text::TextEncoding detected = text::TextEncoding::Utf8;
        text = text::decodeText(bytes, &detected,
                                extension == u".TXT" ? QStringView(sourceHeading) : QStringView());
        used = detected;
    } else if (std::optional<QString> forced = text::decodeTextAs(bytes, options.encoding)) {
        text = std::move(*forced);
    } else {
        return refused(FileErrorKind::UnknownEncoding, path, QString::fromLatin1(options.encoding));
    }
    // NUL never occurs in text; a UTF-16 file (byte-order mark or NUL pattern) is decoded by then.
    if (text.contains(QChar(u'\0')))
        return refused(FileErrorKind::NotText, path);
    if (extension == u".TXT") {
        // parseTranslationText() would turn the line ends into CR LF, so a text without headings
        // skips it here. Its result is still an empty string, not none, as the parser would give.
        if (options.keepLineEnds && !text.contains(QStringView(sourceHeading)) &&
            !text.contains(QStringView(resultHeading)))
            return Document{std::move(text), QString(), used};
        TranslationText read = parseTranslationText(text);
        return Document{std::move(read.source), std::move(read.result), used};
    }
    if (options.keepLineEnds)
        return Document{std::move(text), std::nullopt, used};
    return Document{text::withCrLfLineBreaks(text), std::nullopt, used};
}

/// At most maxDocumentBytes + 1 bytes of the device, so that an endless one ends. `expected` is
/// the size to make room for at once (a file's size), so that its bytes are never copied.
FileResult<QByteArray> readBounded(QIODevice& device, const QString& path, qint64 expected = 0) {
    QByteArray bytes;
    bytes.reserve(std::min(expected, maxDocumentBytes) + 1);
    char spill[64 * 1024];
    for (;;) {
        // A document of exactly maxDocumentBytes leaves 1 here, and the next read must return 0
        // for it to pass; one byte more leaves 0 and is refused.
        const qint64 allowed = maxDocumentBytes + 1 - bytes.size();
        if (allowed <= 0)
            return base::unexpected(FileError{FileErrorKind::TooLarge, path, QString()});
        // Into the room made, else through a small buffer: the end of a file of the size said
        // needs no more room.
        const qsizetype had = bytes.size();
        const qint64 room = bytes.capacity() - had;
        qint64 got = 0;
        // For a file of 100000 bytes, at least 100001 are reserved, so the first read goes
        // straight into the array. If that fills it but for one byte, the read that finds the end
        // uses the spill buffer and the array need not grow.
        if (room >= qint64(sizeof spill) || room >= allowed) {
            bytes.resize(had + std::min(room, allowed));
            got = device.read(bytes.data() + had, bytes.size() - had);
            // Cuts off the part the read did not fill; a failed read gives -1, which counts as 0
            // here and is reported below.
            bytes.resize(had + std::max<qint64>(got, 0));
        } else {
            got = device.read(spill, std::min<qint64>(sizeof spill, allowed));
            if (got > 0)
                bytes.append(spill, got);
        }
        if (got < 0)
            return base::unexpected(FileError{FileErrorKind::CannotRead, path, device.errorString()});
        if (got == 0)
            return bytes;
    }
}

} // namespace

FileResult<Document> readDocument(const QString& path, const ReadOptions& options) {
    const QFileInfo info(path);
    // Tested before isFile(), which is false for a missing path too and would report NotAFile.
    if (!info.exists())
        return refused(FileErrorKind::Missing, path);
    // Folders, devices and pipes: reading them could block or never end.
    if (!info.isFile())
        return refused(FileErrorKind::NotAFile, path);
    // Refuses early, before anything is opened or reserved; readBounded() still counts, as the
    // file may grow after this.
    if (info.size() > maxDocumentBytes)
        return refused(FileErrorKind::TooLarge, path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(FileErrorKind::CannotOpen, path, file.errorString());
    FileResult<QByteArray> bytes = readBounded(file, path, info.size());
    if (!bytes)
        return base::unexpected(std::move(bytes).error());
    file.close();
    return documentOf(path, *bytes, options, true);
}

FileResult<Document> readDocument(QIODevice& stream, const QString& name, const ReadOptions& options) {
    FileResult<QByteArray> bytes = readBounded(stream, name);
    if (!bytes)
        return base::unexpected(std::move(bytes).error());
    return documentOf(name, *bytes, options, false);
}

QString rtfDocumentText(QStringView source, QStringView result) {
    return QStringView(sourceHeading) % u"\r\n" % source % u"\r\n" % QStringView(resultHeading) % u"\r\n" %
           result;
}

bool writeDocument(int filterIndex, QStringView source, QStringView result, const ByteSink& sink) {
    if (filterIndex != 2)
        return writeTranslationText(source, result, sink);
    RtfEncoder rtf;
    const auto put = [&](QStringView text) {
        bool ok = true;
        // The assignment does two jobs: its value stops forEachSlice(), which returns nothing
        // itself, and ok keeps the outcome. An empty text makes no call and counts as success.
        forEachSlice(text, [&](QStringView slice) { return ok = sink(rtf.encode(slice)); });
        return ok;
    };
    const QString head = QStringView(sourceHeading) % u"\r\n";
    const QString between = QStringView(u"\r\n") % QStringView(resultHeading) % u"\r\n";
    return sink(RtfEncoder::header()) && put(head) && put(source) && put(between) && put(result) &&
           sink(rtf.finish());
}

FileResult<void> saveDocument(const QString& path, int filterIndex, QStringView source, QStringView result,
                              FileWriter::Fifo fifo) {
    FileWriter file(path, fifo);
    if (FileResult<void> opened = file.open(); !opened)
        return opened;
    // The sink can only answer true or false, so the error itself is kept here for the caller.
    std::optional<FileError> failed;
    const bool written = writeDocument(filterIndex, source, result, [&](QByteArrayView bytes) {
        FileResult<void> put = file.write(bytes);
        if (!put)
            failed = put.error();
        return put.has_value();
    });
    if (!written && failed)
        return base::unexpected(std::move(*failed));
    // Reached only when every write succeeded; a failed one returns above without a commit.
    return file.commit();
}

QString withDefaultExtension(const QString& fileName, int filterIndex) {
    // Only the last path part is searched for a dot: "/a.b/notes" with filter 1 becomes
    // "/a.b/notes.txt", while "notes.old" stays as it is.
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty() || name.contains(u'.'))
        return fileName;
    switch (filterIndex) {
    case 1:
        return fileName + u".txt";
    case 2:
        return fileName + u".rtf";
    default:
        return fileName;
    }
}

QStringList fileNameFilters() {
    // The order is tied to the filter numbers that writeDocument() and withDefaultExtension()
    // test, so the RTF entry must stay second.
    return {QStringLiteral("Текстовые документы (*.txt)"), QStringLiteral("Документ RTF (*.rtf)"),
            QStringLiteral("Все файлы (*)")};
}

} // namespace files
