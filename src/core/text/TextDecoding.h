#pragma once

#include "text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace text {

/// A decoder for the bytes of a text in this encoding after its byte-order mark (a further mark
/// is kept as a character). Never fails for these encodings.
QStringDecoder decoderFor(TextEncoding encoding);

/// UTF-8 read without losing a byte: every byte that begins no well-formed sequence (a stray
/// continuation byte, a lead byte without its continuation, an overlong form, a surrogate, a
/// sequence cut by the end) becomes its character in Windows-1251.
QString decodeLosslessUtf8(QByteArrayView bytes);

/// The rule for UTF-16 cut off in a character: counts the bytes a UTF-16 decoder is given and
/// the units it gives, slice by slice; fewer than half as many units as bytes at the end means
/// that it holds an odd byte or a high surrogate without its low one, a character that cannot be
/// told, which reads as one U+FFFD. The whole-file reader and the streaming both read it so.
class Utf16Tally {
public:
    void add(qint64 bytes, qint64 units) {
        m_bytes += bytes;
        m_units += units;
    }
    /// Whether the input, ended now, ended within a character.
    bool endsCut() const { return m_units * 2 < m_bytes; }

private:
    qint64 m_bytes = 0;
    qint64 m_units = 0;
};

/// Decodes a text in this encoding given in slices of any size (after its byte-order mark), as
/// decodeTextIn() decodes the whole.
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding);
    /// The text of the next slice; a character cut by its end waits for the next.
    QString decode(QByteArrayView bytes);
    /// The text of what waits at the end of the input.
    QString finish();

private:
    QString withoutLoneSurrogates(QString text);

    TextEncoding m_encoding;
    QStringDecoder m_qt;
    char16_t m_high = 0; // a high surrogate that ended the last slice of UTF-16
    QByteArray m_carry;  // UTF-8 cut by the end of a slice
    Utf16Tally m_tally;  // UTF-16 bytes decoded and units they gave
};

/// The text of bytes (after any byte-order mark) in this encoding: UTF-8 by decodeLosslessUtf8;
/// in UTF-16, a surrogate that is no half of a pair (a high one at the end among them) and an odd
/// last byte become U+FFFD, as the console program writes them. Line ends are kept as they stand.
QString decodeTextIn(QByteArrayView bytes, TextEncoding encoding);

/// The candidate encoding in which the bytes begin with `start`, if any (UTF-8 first).
std::optional<TextEncoding> encodingWithStart(QByteArrayView bytes, QStringView start);

/// Decodes the bytes of a text file in the encoding EncodingSniffer decides (written to *used when
/// given), without its byte-order mark, by decodeTextIn. A file that begins with `knownStart`
/// (a heading of the program's own files) in a candidate encoding, and without a byte-order mark,
/// is read in that encoding.
QString decodeText(const QByteArray& bytes, TextEncoding* used = nullptr, QStringView knownStart = {});

/// Decodes bytes in the named encoding, any name QStringDecoder knows ("KOI8-R", "UTF-16BE",
/// "windows-1251"), with no detection: a byte-order mark of that encoding is dropped, bytes that
/// are invalid in it become U+FFFD, line ends are kept. Returns nullopt when the name is unknown.
std::optional<QString> decodeTextAs(QByteArrayView bytes, const QByteArray& encoding);

/// Whether QStringDecoder knows an encoding of that name.
bool isKnownEncoding(const QByteArray& encoding);
} // namespace text
