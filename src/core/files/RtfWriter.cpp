/*
 * Turns plain text into RTF one UTF-16 unit at a time, as a control word, bare or escaped ASCII, a
 * Windows-1251 hex byte or a Unicode escape. The encoder carries one thing between calls, whether
 * the last unit was a CR. Header, slices and closing part must be joined in that order.
 */
#include "files/RtfWriter.h"

#include "text/Windows1251.h"

namespace files {

namespace {

void appendHexByte(QByteArray& out, uchar b) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\'";
    out += hex[b >> 4];
    out += hex[b & 0xF];
}

} // namespace

QByteArray RtfEncoder::header() {
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 MS Sans "
           "Serif;}}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs17 ";
}

QByteArray RtfEncoder::encode(QStringView text) {
    QByteArray out;
    out.reserve(text.size() * 2 + 16);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // In CR LF LF the first LF is skipped and clears the flag, so the second still writes its
        // own \par.
        const bool afterCr = m_afterCr;
        m_afterCr = c == u'\r';
        switch (c) {
        case u'\n':
            if (afterCr)
                continue;
            [[fallthrough]];
        case u'\r':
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
    return out;
}

QByteArray RtfEncoder::finish() {
    m_afterCr = false;
    return "\\par\r\n}\r\n";
}

QByteArray plainTextToRtf(QStringView text) {
    RtfEncoder rtf;
    return RtfEncoder::header() + rtf.encode(text) + rtf.finish();
}

} // namespace files
