#pragma once

#include "files/FileError.h"
#include "files/FileWriter.h"
#include "files/TranslationText.h"
#include "text/EncodingSniffer.h"

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace files {

/// The largest file Open reads. A text box with more is no longer workable, and the file's text
/// takes several times its size in memory.
inline constexpr qint64 maxDocumentBytes = 64 * 1024 * 1024;

/// What reading a document gives: the new texts of the two boxes.
struct Document {
    QString source;                ///< the source text
    std::optional<QString> result; ///< the result text; none: the result box keeps its text
    /// How a text file's bytes were decoded; none for an RTF document or a forced encoding.
    std::optional<text::TextEncoding> encoding;
};

struct ReadOptions {
    /// When not empty, text is decoded in this encoding (a name QStringDecoder knows), with no
    /// detection; RTF documents name their own code pages and ignore it.
    QByteArray encoding;
    /// Line ends of a plain text (no saved translation, no RTF) stay as they stand, as the
    /// console program wants them; otherwise they become CR LF, as the window's boxes want them.
    bool keepLineEnds = false;
};

/// Reads a document for Open and for the console program; the last four characters of the path,
/// in any letter case, decide: ".txt" reads the saved-translation layout (source and result; a
/// file without the headings gives its text as the source and an empty result), ".rtf" the
/// plain text of an RTF document (source only), any other name the file's text (source only).
/// The encoding of text files is decided by text::EncodingSniffer (UTF-8, UTF-16, Windows-1251,
/// KOI8-R, CP866, ISO 8859-5 or Mac Cyrillic; Windows-1251 where nothing else is clearly right),
/// or is the one options.encoding names.
/// Refused, with the error kind: a missing file (Missing), a folder, device, FIFO or socket
/// (NotAFile: reading could block or never end), a file larger than maxDocumentBytes
/// (TooLarge), one that cannot be opened or read (CannotOpen, CannotRead, with the system's
/// reason), text that holds NUL characters (NotText), a ".rtf" file that is no RTF document
/// (NotRtf), an unknown forced encoding (UnknownEncoding). At most maxDocumentBytes + 1 bytes
/// are ever read.
FileResult<Document> readDocument(const QString& path, const ReadOptions& options = {});

/// Reads a stream (standard input) as a file of no known extension, by the same rules and
/// limits: at most maxDocumentBytes + 1 bytes are read, more is TooLarge. `name` is the path
/// that errors carry.
FileResult<Document> readDocument(QIODevice& stream, const QString& name, const ReadOptions& options = {});

/// The plain text that Save as writes as an RTF document:
/// "Исходный текст:", CR LF, S, CR LF, "Перевод:", CR LF, R.
QString rtfDocumentText(QStringView source, QStringView result);

/// The bytes Save as writes for source S and result R by the chosen filter (2: the RTF document
/// of rtfDocumentText(), any other: the saved-translation text layout), handed to `sink` in
/// order in slices of a few megabytes at most. Returns false as soon as the sink does.
bool writeDocument(int filterIndex, QStringView source, QStringView result, const ByteSink& sink);

/// Writes source S and result R to the path for Save as, by the chosen filter (1-based, as in
/// fileNameFilters()): 2 writes the RTF document of rtfDocumentText(), any other the
/// saved-translation text layout. The target follows FileWriter's rules: a regular file is
/// replaced only once it is written whole, so a failure leaves an existing file as it was; a
/// link keeps pointing where it did; a device or FIFO is written into, never replaced. The
/// document is written in slices, so memory beyond the two texts stays within a few megabytes.
FileResult<void> saveDocument(const QString& path, int filterIndex, QStringView source, QStringView result,
                              FileWriter::Fifo fifo = FileWriter::Fifo::FailWithoutReader);

/// The name Save as writes to: the chosen filter's extension (".txt" for 1, ".rtf" for 2, none
/// for 3) is added when the file name holds no "." at all; any other name stays as it is.
QString withDefaultExtension(const QString& fileName, int filterIndex);

/// The three file filters of the open and save dialogs, as Qt name filters, in filter order 1 to 3.
QStringList fileNameFilters();

} // namespace files
