#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace files {

/// The two headings of the saved-translation text layout.
inline constexpr char16_t sourceHeading[] = u"Исходный текст:";
inline constexpr char16_t resultHeading[] = u"Перевод:";

/// The saved-translation text file for source S and result R, byte for byte:
/// "Исходный текст:", CR LF, CR LF, S, CR LF, CR LF, "Перевод:", CR LF, CR LF, R, CR LF, with
/// every line end inside S and R written as CR LF. Windows-1251 without a byte-order mark when
/// every character has a Windows-1251 byte, otherwise UTF-8 with a byte-order mark, so that no
/// character is lost.
QByteArray translationTextBytes(QStringView source, QStringView result);

/// Receives the bytes of a document slice by slice; false stops the writing.
using ByteSink = std::function<bool(QByteArrayView bytes)>;

/// The same bytes as translationTextBytes(), handed to `sink` in order in slices of about a
/// megabyte, so that no copy of the whole text is ever held. Returns false as soon as the sink
/// does.
bool writeTranslationText(QStringView source, QStringView result, const ByteSink& sink);

/// Calls `slice` for consecutive slices of the text of about `size` units each, none of which
/// ends inside a surrogate pair or between the CR and LF of a line end.
void forEachSlice(QStringView text, const std::function<bool(QStringView)>& slice, qsizetype size = 1 << 20);

/// The two texts read back from a saved-translation text file.
struct TranslationText {
    QString source;
    QString result;
};

/// Reads the decoded text of a ".txt" file. A file in the saved-translation layout gives back the
/// source and result exactly as written (line breaks CR LF), whatever line ends the file has now.
/// A file with the headings in another arrangement is read by sections, keeping line breaks. A
/// file without either heading gives its whole text as the source and an empty result.
TranslationText parseTranslationText(QStringView text);

} // namespace files
