// RTF: any bytes through the reader (as they are, and as the body of a document); then a text
// built from the same bytes, written as an RTF document and read back.
#include "TextChecks.h"
#include "files/RtfReader.h"
#include "files/RtfWriter.h"
#include "files/TranslationText.h"
#include "text/LineEnds.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void read(QByteArrayView bytes) {
    const std::optional<QString> text = files::rtfPlainText(bytes);
    if (text.has_value() != (bytes.startsWith("{\\rtf") || bytes.startsWith("{\\urtf")))
        std::abort();
    if (text && (text->contains(QChar(u'\0')) || !onlyCrLfLineEnds(*text)))
        std::abort();
}

/// A text as it could stand in the boxes: what the writer escapes, every kind of line end,
/// characters inside and outside Windows-1251 (as \'hh and as \uN), and any UTF-16 unit but NUL.
QString textOf(QByteArrayView bytes) {
    static const QStringView pool[] = {
        u"\\",     u"{",      u"}",      u"\r\n", u"\r",     u"\n",         u"\t",     u" ",
        u"?",      u"a",      u"1",      u"-",    u"'",      u"Ж",          u"ё",      u"€",
        u"\u0098", u"\u007F", u"\u0001", u"ß",    u"\uFFFD", u"\U0001F600", u"\u8000",
    };
    constexpr int poolSize = int(sizeof pool / sizeof pool[0]);
    QString s;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        if (b < 4 * poolSize || i + 2 >= bytes.size()) {
            s += pool[b % poolSize];
            continue;
        }
        const char16_t unit = char16_t(uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]));
        s += QChar(unit == 0 ? u'я' : unit);
        i += 2;
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    read(bytes);
    read(QByteArray("{\\rtf1 ").append(bytes));

    const QString text = textOf(bytes);
    const std::optional<QString> back = files::rtfPlainText(files::plainTextToRtf(text));
    if (!back || *back != text::withCrLfLineBreaks(text))
        std::abort();
    return 0;
}
