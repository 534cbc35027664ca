#include "NativeNames.h"

#include <QUtf8StringView>

namespace cli {

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isEscape(QChar c) {
    return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF;
}

/// The length of the UTF-8 sequence its lead byte begins, or 0 for a byte that begins none.
qsizetype sequenceLength(uchar lead) {
    return lead < 0x80                    ? 1
           : lead >= 0xC2 && lead <= 0xDF ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 0;
}

} // namespace

QString fromNativeName(const QByteArray& bytes) {
    if (QUtf8StringView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceLength(uchar(bytes[at]));
        const QByteArrayView sequence = QByteArrayView(bytes).sliced(at, std::min(length, bytes.size() - at));
        if (length > 0 && sequence.size() == length && QUtf8StringView(sequence).isValidUtf8()) {
            name += QString::fromUtf8(sequence);
            at += length;
        } else {
            name += QChar(char16_t(EscapeBase + uchar(bytes[at])));
            ++at;
        }
    }
    return name;
}

QByteArray toNativeName(const QString& name) {
    if (!hasInvalidBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    qsizetype from = 0; // start of the text not yet added
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (!isEscape(name[at]) || (at > 0 && name[at - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).sliced(from, at - from).toUtf8();
        bytes += char(name[at].unicode() - EscapeBase);
        from = at + 1;
    }
    return bytes + QStringView(name).sliced(from).toUtf8();
}

int invalidByteAt(const QString& name, qsizetype at) {
    if (!isEscape(name[at]) || (at > 0 && name[at - 1].isHighSurrogate()))
        return -1;
    return name[at].unicode() - EscapeBase;
}

bool hasInvalidBytes(const QString& name) {
    for (qsizetype at = 0; at < name.size(); ++at)
        if (invalidByteAt(name, at) >= 0)
            return true;
    return false;
}

} // namespace cli
