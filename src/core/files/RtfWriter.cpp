#include "files/RtfWriter.h"

#include "text/LineEnds.h"
#include "text/TextEncoding.h"

namespace files {

namespace {

void appendHexByte(QByteArray& out, uchar b) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\'";
    out += hex[b >> 4];
    out += hex[b & 0xF];
}

} // namespace

QByteArray plainTextToRtf(QStringView text) {
    QByteArray out;
    out.reserve(text.size() * 2 + 200);
    out += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 MS Sans "
           "Serif;}}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs17 ";
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\r':
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
            [[fallthrough]];
        case u'\n':
            out += "\\par\r\n";
            continue;
        case u'\t':
            out += "\\tab ";
            continue;
        case u'\\':
        case u'{':
        case u'}':
            out += '\\';
            out += static_cast<char>(c);
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        if (const std::optional<uchar> byte = text::windows1251Byte(c)) {
            appendHexByte(out, *byte);
            continue;
        }
        out += "\\u";
        out += QByteArray::number(static_cast<int>(static_cast<qint16>(c)));
        out += '?';
    }
    out += "\\par\r\n}\r\n";
    return out;
}

} // namespace files
