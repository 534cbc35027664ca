#pragma once

#include <QString>

namespace text {

/// How the bytes of a text file are read.
enum class TextEncoding { Utf8, Windows1251, Utf16LE, Utf16BE, Koi8R, Cp866, Iso8859_5, MacCyrillic, Koi8U };

/// Every encoding, in the order a text's start is matched against them (encodingWithStart).
inline constexpr TextEncoding AllEncodings[] = {
    TextEncoding::Utf8,  TextEncoding::Windows1251, TextEncoding::Koi8R,
    TextEncoding::Cp866, TextEncoding::Iso8859_5,   TextEncoding::MacCyrillic,
    TextEncoding::Koi8U, TextEncoding::Utf16LE,     TextEncoding::Utf16BE};

/// The name of an encoding as the programs show it ("UTF-8", "windows-1251", "UTF-16LE", ...):
/// the name QStringDecoder takes for it.
QString encodingName(TextEncoding encoding);

/// The same name, as QStringDecoder and QStringEncoder take it.
const char* codecName(TextEncoding encoding);

/// ICU converts at most about 2^30 characters at once: longer texts go through it in slices of
/// this many.
inline constexpr qsizetype SliceChars = qsizetype(1) << 24;

} // namespace text
