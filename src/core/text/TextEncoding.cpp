#include "text/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace text {

namespace {

bool isAscii(const QByteArray& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QString decodeText(const QByteArray& bytes, TextEncoding* used) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (used)
            *used = TextEncoding::Utf8;
        QStringDecoder utf8(QStringDecoder::Utf8);
        return utf8.decode(QByteArrayView(bytes).sliced(3));
    }
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    if (utf16le || bytes.startsWith("\xFE\xFF")) {
        if (used)
            *used = utf16le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        QStringDecoder utf16(utf16le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::ConvertInitialBom);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    if (isAscii(bytes)) {
        if (used)
            *used = TextEncoding::Utf8;
        return QString::fromLatin1(bytes);
    }
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            if (used)
                *used = TextEncoding::Utf8;
            return text;
        }
    }
    if (used)
        *used = TextEncoding::Windows1251;
    QStringDecoder cp1251("windows-1251");
    return cp1251.decode(bytes);
}

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Windows1251:
        return QStringLiteral("windows-1251");
    case TextEncoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case TextEncoding::Koi8R:
        return QStringLiteral("KOI8-R");
    case TextEncoding::Cp866:
        return QStringLiteral("IBM866");
    case TextEncoding::Iso8859_5:
        return QStringLiteral("ISO-8859-5");
    case TextEncoding::MacCyrillic:
        return QStringLiteral("x-mac-cyrillic");
    }
    return QString();
}

std::optional<QString> decodeTextAs(QByteArrayView bytes, const QByteArray& encoding) {
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(bytes);
}

bool isKnownEncoding(const QByteArray& encoding) {
    return QStringDecoder(encoding.constData()).isValid();
}

bool fitsWindows1251(QStringView text) {
    QStringEncoder cp1251("windows-1251", QStringEncoder::Flag::Stateless);
    const QByteArray bytes = cp1251.encode(text);
    if (!cp1251.isValid() || cp1251.hasError())
        return false;
    // ICU writes the substitute byte 0x1A for a character without a byte, and reports no error.
    QStringDecoder back("windows-1251", QStringDecoder::Flag::Stateless);
    const QString decoded = back.decode(bytes);
    return decoded == text;
}

QByteArray encodeWindows1251(QStringView text) {
    QStringEncoder cp1251("windows-1251", QStringEncoder::Flag::Stateless);
    return cp1251.encode(text);
}

} // namespace text
