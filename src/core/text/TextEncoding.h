#pragma once

#include <QByteArray>
#include <QString>

namespace text {

/// How the bytes of a text file were read.
enum class TextEncoding { Utf8, Windows1251, Utf16LE, Utf16BE };

/// Decodes the bytes of a text file: a file that starts with a UTF-8 byte-order mark (which is
/// dropped), or whose bytes are valid UTF-8 and contain non-ASCII bytes, is UTF-8; a file that
/// starts with a UTF-16 byte-order mark (dropped) is UTF-16 of that byte order; any other file is
/// Windows-1251, which every byte sequence is. Line ends are kept as they stand.
QString decodeText(const QByteArray& bytes, TextEncoding* used = nullptr);

/// Whether every character of the text has a Windows-1251 byte.
bool fitsWindows1251(QStringView text);

/// The text in Windows-1251; call only when fitsWindows1251().
QByteArray encodeWindows1251(QStringView text);

} // namespace text
