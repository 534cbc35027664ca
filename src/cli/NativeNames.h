#pragma once

#include <QByteArray>
#include <QString>

namespace cli {

/// File names as the system gives them. On Unix a name is bytes, not always valid UTF-8 (an
/// old Windows-1251 or KOI8-R name on a disk); Qt's own conversions turn such bytes into U+FFFD
/// and cannot give them back. Here each byte of the name that is not part of a well-formed UTF-8
/// sequence becomes the lone surrogate U+DC80 to U+DCFF of its value (which valid UTF-8 never
/// gives), so that the name's bytes come back whole.

/// The text of a name's bytes.
QString fromNativeName(const QByteArray& bytes);
/// The bytes of a name that fromNativeName() gave, or of any text (UTF-8).
QByteArray toNativeName(const QString& name);
/// The byte of the name's bytes that are not valid UTF-8 which the unit at `at` stands for, or -1
/// when it is a character of the name.
int invalidByteAt(const QString& name, qsizetype at);
/// Whether the name holds bytes that are not valid UTF-8, which only the console's own opening
/// of inputs takes (the other file operations go through Qt's conversions).
bool hasInvalidBytes(const QString& name);

} // namespace cli
