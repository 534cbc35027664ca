#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace text {

/// How the bytes of a text file were read.
enum class TextEncoding { Utf8, Windows1251, Utf16LE, Utf16BE, Koi8R, Cp866, Iso8859_5, MacCyrillic };

/// Decodes the bytes of a text file: a file that starts with a UTF-8 byte-order mark (which is
/// dropped), or whose bytes are valid UTF-8 and contain non-ASCII bytes, is UTF-8; a file that
/// starts with a UTF-16 byte-order mark (dropped) is UTF-16 of that byte order; any other file is
/// Windows-1251, which every byte sequence is. Line ends are kept as they stand.
QString decodeText(const QByteArray& bytes, TextEncoding* used = nullptr);

/// The name of an encoding as the programs show it ("UTF-8", "windows-1251", "UTF-16LE", ...):
/// the name QStringDecoder takes for it.
QString encodingName(TextEncoding encoding);

/// Decodes bytes in the named encoding, any name QStringDecoder knows ("KOI8-R", "UTF-16BE",
/// "windows-1251"), with no detection: a byte-order mark of that encoding is dropped, bytes that
/// are invalid in it become U+FFFD, line ends are kept. Returns nullopt when the name is unknown.
std::optional<QString> decodeTextAs(QByteArrayView bytes, const QByteArray& encoding);

/// Whether QStringDecoder knows an encoding of that name.
bool isKnownEncoding(const QByteArray& encoding);

/// Whether every character of the text has a Windows-1251 byte.
bool fitsWindows1251(QStringView text);

/// The text in Windows-1251; call only when fitsWindows1251().
QByteArray encodeWindows1251(QStringView text);

} // namespace text

#include "text/SnifferStandIn.h"
