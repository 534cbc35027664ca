#pragma once

#include <QString>
#include <QStringView>

/// How a TextBox's document keeps a text: its line breaks as line separators (U+2028) inside
/// blocks, and a block separator (U+2029) between blocks; both read back as CR LF.
namespace widgets::documenttext {

inline constexpr char16_t BlockBreak = 0x2029; // QChar::ParagraphSeparator
inline constexpr char16_t LineBreak = 0x2028;  // QChar::LineSeparator

/// A text the program sets starts a new block at the first line break after this many characters.
inline constexpr qsizetype BlockLength = 4096;

/// CR, LF and both separators.
inline bool isBreak(char16_t c) {
    return c == u'\r' || c == u'\n' || c == LineBreak || c == BlockBreak;
}

/// The document's line breaks (either separator) as CR LF, in one pass.
QString withCrLf(const QString& raw);
qsizetype countLineSeparators(QStringView s);
/// The longest stretch in which Qt's line breaking finds no break opportunity (a NO-BREAK SPACE
/// joins words, "1-1" has no break after its hyphen); the search ends once one longer than
/// `limit` is found, and a text no longer than `limit` gives 0.
qsizetype longestUnbreakable(QStringView text, qsizetype limit);

} // namespace widgets::documenttext
