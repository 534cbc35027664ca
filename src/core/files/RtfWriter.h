#pragma once

#include <QByteArray>
#include <QStringView>

namespace files {

/// An RTF document of a plain text, as a plain rich-text control writes it by default: code page
/// Windows-1251, one font, one paragraph per line. Lines end at CR LF (a lone CR or LF counts as
/// well); every line, the last one too, ends with \par, the document's final paragraph mark, so
/// that a reader that drops that mark (rtfPlainText does) gets the text back exactly. Characters
/// of Windows-1251 beyond ASCII are written as \'hh, all others as \uN? with N the signed 16-bit
/// code unit; "{", "}" and "\" are escaped, TAB becomes \tab.
QByteArray plainTextToRtf(QStringView text);

/// The same document written slice by slice, so that a large text is never held whole:
/// header(), then encode() for each slice of the text in order, then finish(). A CR at the end
/// of one slice and an LF at the start of the next are one line end.
class RtfEncoder {
public:
    static QByteArray header();
    /// The RTF of the next slice of the plain text.
    QByteArray encode(QStringView slice);
    /// The final paragraph mark and the closing brace.
    QByteArray finish();

private:
    bool m_afterCr = false;
};

} // namespace files
