#include "text/TextEncoding.h"

namespace text {

const char* codecName(TextEncoding e) {
    switch (e) {
    case TextEncoding::Windows1251:
        return "windows-1251";
    case TextEncoding::Koi8R:
        return "KOI8-R";
    case TextEncoding::Koi8U:
        return "KOI8-U";
    case TextEncoding::Cp866:
        return "IBM866";
    case TextEncoding::Iso8859_5:
        return "ISO-8859-5";
    case TextEncoding::MacCyrillic:
        return "x-mac-cyrillic";
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Utf8:
        break;
    }
    return "UTF-8";
}

QString encodingName(TextEncoding encoding) {
    return QString::fromLatin1(codecName(encoding));
}

} // namespace text
