#include "app/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace app {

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

bool fitsWindows1251(QStringView text) {
    QStringEncoder cp1251("windows-1251", QStringEncoder::Flag::Stateless);
    (void)cp1251.encode(text);
    return cp1251.isValid() && !cp1251.hasError();
}

QByteArray encodeWindows1251(QStringView text) {
    QStringEncoder cp1251("windows-1251", QStringEncoder::Flag::Stateless);
    return cp1251.encode(text);
}

} // namespace app
