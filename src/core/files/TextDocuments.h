#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace files {

/// The largest file Open reads. A text box with more is no longer workable, and the file's text
/// takes several times its size in memory.
inline constexpr qint64 maxDocumentBytes = 64 * 1024 * 1024;

/// What Open gives the main window.
struct OpenResult {
    QString error;                 ///< empty when the file was read; else why it was refused
    QString source;                ///< the new text of the source box (line breaks CR LF)
    std::optional<QString> result; ///< the new text of the result box; none: it keeps its text
    bool ok() const { return error.isEmpty(); }
};

/// Reads a file for Open; the last four characters of the path, in any letter case, decide:
/// ".txt" reads the saved-translation layout (source and result; a file without the headings
/// gives its text as the source and an empty result), ".rtf" the plain text of an RTF document
/// (source only), any other name the file's text (source only). The encoding of text files is
/// decided by text::EncodingSniffer (UTF-8, UTF-16, Windows-1251, KOI8-R, CP866, ISO 8859-5 or
/// Mac Cyrillic; Windows-1251 where nothing else is clearly right). A missing file, a folder, a file larger
/// than maxDocumentBytes, a file that is not text (NUL characters) and a ".rtf" file that is no RTF document
/// are refused with an error text, and the result then holds no texts.
OpenResult openDocument(const QString& path);

/// The plain text that Save as writes as an RTF document:
/// "Исходный текст:", CR LF, S, CR LF, "Перевод:", CR LF, R.
QString rtfDocumentText(QStringView source, QStringView result);

/// Writes source S and result R to the path for Save as, by the chosen filter (1-based, as in
/// fileNameFilters()): 2 writes the RTF document of rtfDocumentText(), any other the
/// saved-translation text layout. The file is replaced only once it is written whole, so a
/// failure leaves an existing file as it was. Returns an empty string on success, else the
/// error text.
QString saveDocument(const QString& path, int filterIndex, QStringView source, QStringView result);

/// The name Save as writes to: the chosen filter's extension (".txt" for 1, ".rtf" for 2, none
/// for 3) is added when the file name holds no "." at all; any other name stays as it is.
QString withDefaultExtension(const QString& fileName, int filterIndex);

/// The three file filters of the open and save dialogs, as Qt name filters, in filter order 1 to 3.
QStringList fileNameFilters();

} // namespace files
