#pragma once

#include <QString>

namespace text {

/// Whether the character ends a line: CR LF, a lone CR and a lone LF each end one, so files
/// saved on any system read alike.
constexpr bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

/// Appends the text with every line end (CR LF, a lone CR or a lone LF) made CR LF.
void appendWithCrLfLineBreaks(QString& out, QStringView text);

/// The text with every line end (CR LF, a lone CR or a lone LF) made CR LF.
QString withCrLfLineBreaks(QStringView text);

} // namespace text
