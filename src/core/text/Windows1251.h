#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

namespace text {

/// Whether every character of the text has a Windows-1251 byte. Linear, allocates nothing.
bool fitsWindows1251(QStringView text);

/// The text in Windows-1251; call only when fitsWindows1251(). Works on texts of any length.
QByteArray encodeWindows1251(QStringView text);

/// The Windows-1251 byte of one character, if it has one.
std::optional<uchar> windows1251Byte(char16_t c);

/// The character of a Windows-1251 byte (U+FFFD for the one byte without one).
QChar windows1251Char(uchar byte);

} // namespace text
