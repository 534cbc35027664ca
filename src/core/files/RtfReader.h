#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace files {

/// The plain text of an RTF document, as a reader of the document sees it: paragraph ends (\par,
/// \sect), \line and \row become CR LF, \tab and \cell TAB, the document's final paragraph mark
/// adds nothing. Text in destinations that hold none (font and colour tables, style sheet, info,
/// pictures, headers and footers, footnotes, field instructions, every \* destination) and
/// hidden text (\v) are left out; field results are kept. \'hh is read in the code page of the
/// current font (its \fcharset or \cpg), else of the document (\ansicpgN, 1252 by default);
/// \uN in UTF-16, with the \ucN fallback characters skipped.
///
/// Broken documents (truncated, unbalanced braces, deep nesting, huge numbers, \bin beyond the
/// end) give the text that could be read, in linear time and without recursion.
/// Returns nullopt when the bytes do not start with "{\rtf", i.e. are no RTF document at all.
std::optional<QString> rtfPlainText(QByteArrayView rtf);

} // namespace files
