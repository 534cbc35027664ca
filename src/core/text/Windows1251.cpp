#include "text/Windows1251.h"

#include "text/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace text {

namespace {

/// The characters of the 256 bytes.
const QString& windows1251Chars() {
    static const QString chars = []() -> QString {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
        return cp1251.decode(all);
    }();
    return chars;
}

/// The Windows-1251 byte of each character that has one (0 for none; NUL is never looked up).
const std::vector<uchar>& windows1251Bytes() {
    static const std::vector<uchar> bytes = [] {
        std::vector<uchar> map(0x10000, 0);
        const QString& chars = windows1251Chars();
        if (chars.size() == 256)
            for (int i = 1; i < 256; ++i)
                if (chars[i] != QChar::ReplacementCharacter)
                    map[chars[i].unicode()] = uchar(i);
        return map;
    }();
    return bytes;
}

} // namespace

std::optional<uchar> windows1251Byte(char16_t c) {
    if (c < 0x80)
        return uchar(c);
    const uchar b = windows1251Bytes()[c];
    return b ? std::optional<uchar>(b) : std::nullopt;
}

bool fitsWindows1251(QStringView text) {
    // A scan rather than an encoding checked by decoding it back: ICU refuses to decode more than
    // about 5.4e8 bytes at once, which once sent such texts to UTF-8.
    const std::vector<uchar>& bytes = windows1251Bytes();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && !bytes[u])
            return false;
    }
    return true;
}

QByteArray encodeWindows1251(QStringView text) {
    QStringEncoder cp1251("windows-1251");
    QByteArray out;
    out.reserve(text.size());
    while (!text.isEmpty()) {
        const qsizetype slice = std::min(text.size(), SliceChars);
        out += cp1251.encode(text.first(slice));
        text = text.sliced(slice);
    }
    return out;
}

QChar windows1251Char(uchar byte) {
    return windows1251Chars()[byte];
}

} // namespace text
