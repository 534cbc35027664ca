#include "text/TextDecoding.h"

#include "text/EncodingSniffer.h"
#include "text/Utf8Sequence.h"
#include "text/Windows1251.h"

#include <QStringEncoder>

#include <algorithm>

namespace text {

QStringDecoder decoderFor(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::ConvertInitialBom);
    case TextEncoding::Windows1251:
    case TextEncoding::Koi8R:
    case TextEncoding::Koi8U:
    case TextEncoding::Cp866:
    case TextEncoding::Iso8859_5:
    case TextEncoding::MacCyrillic:
        break;
    }
    return QStringDecoder(codecName(encoding));
}

QString decodeLosslessUtf8(QByteArrayView bytes) {
    // A byte-order mark in the text is kept as a character (QString::fromUtf8 drops one at the
    // start).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    if (bytes.isValidUtf8())
        return bytes.startsWith("\xEF\xBB\xBF") ? utf8.decode(bytes) : QString::fromUtf8(bytes);
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    QString text;
    text.reserve(n);
    qsizetype run = 0; // start of the well-formed bytes not yet decoded
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = wellFormedLength(p + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += utf8.decode(bytes.sliced(run, i - run));
        text += windows1251Char(p[i]);
        run = ++i;
    }
    text += utf8.decode(bytes.sliced(run));
    return text;
}

TextDecoder::TextDecoder(TextEncoding encoding) : m_encoding(encoding) {
    if (encoding != TextEncoding::Utf8)
        m_qt = decoderFor(encoding);
}

QString TextDecoder::decode(QByteArrayView bytes) {
    if (m_encoding == TextEncoding::Utf8) {
        QByteArray joined;
        if (!m_carry.isEmpty()) {
            joined = m_carry + bytes;
            bytes = joined;
        }
        // A sequence cut by the end of the slice (three bytes at most) waits for the next one.
        qsizetype keep = 0;
        for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
            const auto* p = reinterpret_cast<const uchar*>(bytes.data()) + bytes.size() - back;
            if (*p >= 0xC0) {
                keep = wellFormedLength(p, back) < 0 ? back : 0;
                break;
            }
            if (*p < 0x80)
                break;
        }
        const QString text = decodeLosslessUtf8(bytes.chopped(keep));
        m_carry = bytes.last(keep).toByteArray();
        return text;
    }
    // ICU converts at most about 2^30 characters at once.
    QString text;
    text.reserve(bytes.size());
    for (QByteArrayView rest = bytes; !rest.isEmpty();) {
        const qsizetype slice = std::min(rest.size(), SliceChars);
        text += m_qt.decode(rest.first(slice));
        rest = rest.sliced(slice);
    }
    m_tally.add(bytes.size(), text.size());
    if (m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE)
        return withoutLoneSurrogates(std::move(text));
    return text;
}

QString TextDecoder::withoutLoneSurrogates(QString text) {
    // A surrogate that is no half of a pair is no character: U+FFFD, as the console program
    // writes it. A high surrogate at the end waits for the next slice.
    if (m_high) {
        text.prepend(QChar(m_high));
        m_high = 0;
    }
    char16_t* s = reinterpret_cast<char16_t*>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!QChar::isSurrogate(s[i]))
            continue;
        if (QChar::isHighSurrogate(s[i]) && i + 1 == n) {
            m_high = s[i];
            text.chop(1);
            break;
        }
        if (QChar::isHighSurrogate(s[i]) && QChar::isLowSurrogate(s[i + 1]))
            ++i;
        else
            s[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QString TextDecoder::finish() {
    if (m_encoding == TextEncoding::Utf8) {
        const QString text = decodeLosslessUtf8(m_carry);
        m_carry.clear();
        return text;
    }
    // The decoder keeps a high surrogate or an odd byte at the end of UTF-16, waiting for the
    // rest of its character: it stands for a character that cannot be told.
    const bool utf16 = m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE;
    const bool cut = utf16 && (m_tally.endsCut() || m_high);
    m_tally = Utf16Tally();
    m_high = 0;
    return cut ? QString(QChar(QChar::ReplacementCharacter)) : QString();
}

QString decodeTextIn(QByteArrayView bytes, TextEncoding encoding) {
    TextDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    text += decoder.finish();
    return text;
}

std::optional<TextEncoding> encodingWithStart(QByteArrayView bytes, QStringView start) {
    for (const TextEncoding e : AllEncodings) {
        QStringEncoder encoder(codecName(e));
        const QByteArray encoded = encoder.encode(start);
        if (!encoder.hasError() && !encoded.isEmpty() && bytes.startsWith(encoded))
            return e;
    }
    return std::nullopt;
}

QString decodeText(const QByteArray& bytes, TextEncoding* used, QStringView knownStart) {
    EncodingSniffer sniffer;
    sniffer.feed(bytes);
    TextEncoding encoding = sniffer.result();
    const qsizetype mark = sniffer.markLength();
    if (!mark && !knownStart.isEmpty())
        encoding = encodingWithStart(bytes, knownStart).value_or(encoding);
    if (used)
        *used = encoding;
    return decodeTextIn(QByteArrayView(bytes).sliced(mark), encoding);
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

} // namespace text
