// Text files: any bytes through the encoding detection and the two-section reader; then a source
// and a result built from the same bytes, written in the saved-translation layout and read back.
#include "TextChecks.h"
#include "files/TranslationText.h"
#include "text/LineEnds.h"
#include "text/TextDecoding.h"
#include "text/Windows1251.h"

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr QStringView crLf = u"\r\n";

/// Texts as they could stand in the boxes: the headings and their empty lines, every kind of
/// line end, characters inside and outside Windows-1251, and any other Unicode character
/// except NUL, which no text file holds.
class TextSource {
public:
    TextSource(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}

    bool empty() const { return m_p >= m_end; }

    QString text() {
        static const QStringView pool[] = {
            u"Исходный текст:",
            u"Перевод:",
            u"\r\n",
            u"\r",
            u"\n",
            u"\r\n\r\n",
            u" ",
            u"\t",
            u"a",
            u"Ж",
            u"ё",
            u"€",
            u"№",
            u"\u0098",
            u"ß",
            u"\uFEFF",
            u"\U0001F600",
            u"?",
            u"\u0001",
        };
        constexpr int poolSize = int(sizeof pool / sizeof pool[0]);
        QString s;
        for (int n = byte() % 24; n > 0 && !empty(); --n) {
            const uint8_t b = byte();
            if (b < 4 * poolSize) {
                s += pool[b % poolSize];
                continue;
            }
            char32_t u = (char32_t(byte()) << 16 | char32_t(byte()) << 8 | byte()) % 0x110000;
            if (u == 0 || (u >= 0xD800 && u <= 0xDFFF))
                u = U'я';
            s += QString::fromUcs4(&u, 1);
        }
        return s;
    }

private:
    uint8_t byte() { return empty() ? 0 : *m_p++; }

    const uint8_t* m_p;
    const uint8_t* m_end;
};

void readAnyBytes(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    text::TextEncoding used;
    const QString text = text::decodeText(bytes, &used);
    // Valid UTF-8 reads back as its bytes; a few invalid bytes among it are their Windows-1251
    // letters, one character a byte.
    if (used == text::TextEncoding::Utf8 && !bytes.startsWith("\xEF\xBB\xBF") && bytes.isValidUtf8() &&
        text.toUtf8() != bytes)
        std::abort();
    if (used == text::TextEncoding::Utf8 && text.size() > bytes.size())
        std::abort();
    const files::TranslationText read = files::parseTranslationText(text);
    if (!onlyCrLfLineEnds(read.source) || !onlyCrLfLineEnds(read.result))
        std::abort();
    // Without a heading line the whole text is the source.
    const QString lines = text::withCrLfLineBreaks(text);
    const QString framed = crLf % lines % crLf;
    const bool heading = framed.contains(crLf % QStringView(files::sourceHeading) % crLf) ||
                         framed.contains(crLf % QStringView(files::resultHeading) % crLf);
    if (!heading && (read.source != lines || !read.result.isEmpty()))
        std::abort();
}

void roundTrip(const uint8_t* data, size_t size) {
    TextSource in(data, size);
    const QString source = in.text();
    const QString result = in.text();
    // Saved in Windows-1251 when every character fits, else in UTF-8 with a byte-order mark;
    // read back as Open reads a .txt file.
    const QByteArray file = files::translationTextBytes(source, result);
    const bool windows1251 = text::fitsWindows1251(source) && text::fitsWindows1251(result);
    if (file.startsWith("\xEF\xBB\xBF") == windows1251)
        std::abort();
    text::TextEncoding used;
    const QString decoded = text::decodeText(file, &used, files::sourceHeading);
    if (used != (windows1251 ? text::TextEncoding::Windows1251 : text::TextEncoding::Utf8))
        std::abort();
    if (decoded.contains(QChar(u'\0')))
        std::abort();
    const files::TranslationText read = files::parseTranslationText(decoded);
    const QString s = text::withCrLfLineBreaks(source);
    const QString r = text::withCrLfLineBreaks(result);
    const QString separator = crLf % crLf % QStringView(files::resultHeading) % crLf % crLf;
    // A result that holds the separator line (or starts with its tail) cannot be told from the
    // end of the source: the layout has no escape. Then nothing may be lost at least.
    if (QString(crLf % crLf % r).contains(separator)) {
        if (read.source % separator % read.result != s % separator % r)
            std::abort();
        return;
    }
    if (read.source != s || read.result != r)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readAnyBytes(data, size);
    roundTrip(data, size);
    return 0;
}
