#include "QuotedName.h"

#include "NativeNames.h"

#include <QChar>

#include <vector>

namespace cli {

namespace {

/// What a character of a name asks of its quoting.
enum class Kind {
    Plain,       ///< shown as it is, in any quotes
    PlainBare,   ///< shown as it is, but not between double quotes (a # or { that is no word)
    Quoted,      ///< only in quotes, of either kind
    SingleOnly,  ///< only in single quotes: the shell reads it between double quotes
    SingleQuote, ///< the ' itself
    Escaped,     ///< as an escape in $'...'
};

struct NameChar {
    char32_t code;       // the character, or the byte
    bool byte;           // a byte of the name that is no UTF-8
    qsizetype from, end; // its units in the name
};

std::vector<NameChar> charsOf(const QString& name) {
    std::vector<NameChar> chars;
    for (qsizetype at = 0; at < name.size();) {
        const char16_t unit = name[at].unicode();
        if (QChar::isHighSurrogate(unit) && at + 1 < name.size() && name[at + 1].isLowSurrogate()) {
            chars.push_back({QChar::surrogateToUcs4(unit, name[at + 1].unicode()), false, at, at + 2});
            at += 2;
            continue;
        }
        const int byte = invalidByteAt(name, at);
        chars.push_back({byte >= 0 ? char32_t(byte) : char32_t(unit), byte >= 0, at, at + 1});
        ++at;
    }
    return chars;
}

/// Printable as the C library of a UTF-8 locale says it (iswprint): all but control
/// characters, line and paragraph separators and characters not assigned (and lone surrogates).
bool isPrintable(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
        return false;
    default:
        return true;
    }
}

Kind kindOf(const NameChar& c, qsizetype index, qsizetype count) {
    if (c.byte || !isPrintable(c.code))
        return Kind::Escaped;
    if (c.code >= 0x80)
        return Kind::Plain;
    switch (char(c.code)) {
    case '\'':
        return Kind::SingleQuote;
    case ' ':
    case ':': // said before a colon in a message
        return Kind::Quoted;
    case '#':
    case '~': // special at the start of a word only
        return index == 0 ? Kind::Quoted : Kind::PlainBare;
    case '{':
    case '}': // special when alone
        return count == 1 ? Kind::Quoted : Kind::PlainBare;
    case '!':
    case '"':
    case '$':
    case '&':
    case '(':
    case ')':
    case '*':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case '^':
    case '`':
    case '|':
        return Kind::SingleOnly;
    default:
        return Kind::Plain;
    }
}

/// The escape of a character that cannot be shown, as the shell reads it in $'...'.
QString escapeOf(const NameChar& c) {
    switch (c.byte ? 0 : c.code) {
    case 0x07:
        return QStringLiteral("\\a");
    case 0x08:
        return QStringLiteral("\\b");
    case 0x09:
        return QStringLiteral("\\t");
    case 0x0A:
        return QStringLiteral("\\n");
    case 0x0B:
        return QStringLiteral("\\v");
    case 0x0C:
        return QStringLiteral("\\f");
    case 0x0D:
        return QStringLiteral("\\r");
    default:
        break;
    }
    QByteArray bytes;
    if (c.byte) {
        bytes.append(char(c.code));
    } else if (QChar::isSurrogate(c.code)) { // a lone one (Windows): its three bytes, as WTF-8
        bytes.append(char(0xE0 | (c.code >> 12)));
        bytes.append(char(0x80 | ((c.code >> 6) & 0x3F)));
        bytes.append(char(0x80 | (c.code & 0x3F)));
    } else {
        const char32_t code[] = {c.code};
        bytes = QString::fromUcs4(code, 1).toUtf8();
    }
    QString escape;
    for (const char b : bytes)
        escape += u'\\' + QString::number(uchar(b), 8).rightJustified(3, u'0');
    return escape;
}

} // namespace

QString quotedName(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("''");
    const std::vector<NameChar> chars = charsOf(name);
    const qsizetype count = qsizetype(chars.size());
    std::vector<Kind> kinds;
    kinds.reserve(chars.size());
    bool quoted = false;
    bool quote = false;
    bool doubleQuotes = true;
    for (qsizetype i = 0; i < count; ++i) {
        const Kind kind = kindOf(chars[size_t(i)], i, count);
        kinds.push_back(kind);
        quoted = quoted || (kind != Kind::Plain && kind != Kind::PlainBare);
        quote = quote || kind == Kind::SingleQuote;
        doubleQuotes =
            doubleQuotes && (kind == Kind::Plain || kind == Kind::Quoted || kind == Kind::SingleQuote);
    }
    if (!quoted)
        return name;
    if (quote && doubleQuotes)
        return u'"' + name + u'"';
    QString said = QStringLiteral("'");
    bool inEscapes = false; // in $'...'
    for (qsizetype i = 0; i < count; ++i) {
        const NameChar& c = chars[size_t(i)];
        switch (kinds[size_t(i)]) {
        case Kind::Escaped:
            if (!inEscapes)
                said += QStringLiteral("'$'");
            inEscapes = true;
            said += escapeOf(c);
            break;
        case Kind::SingleQuote:
            // Ends the quotes (single or $'...'), a quoted ', and single quotes again.
            said += QStringLiteral("'\\''");
            inEscapes = false;
            break;
        default:
            if (inEscapes)
                said += QStringLiteral("''");
            inEscapes = false;
            said += QStringView(name).sliced(c.from, c.end - c.from);
            break;
        }
    }
    return said + u'\'';
}

} // namespace cli
