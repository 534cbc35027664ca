#include "text/SnifferStandIn.h"

#include <algorithm>

namespace text {

namespace {

/// Bytes of the UTF-8 sequence that starts with `lead`, 0 when no sequence starts with it.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

/// Whether the `n` bytes at `p` (n >= 2) can begin a sequence of well-formed UTF-8: the
/// second byte's range depends on the lead (no overlong forms, no surrogates, nothing above
/// U+10FFFF), the others are continuation bytes.
bool validPrefix(const unsigned char* p, int n) {
    const unsigned char lead = p[0];
    const unsigned char b = p[1];
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (b < low || b > high)
        return false;
    for (int i = 2; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return false;
    return true;
}

/// Checks `bytes`; returns false on an invalid sequence. A sequence cut off at the end is left
/// in `carry` (its length in `carried`).
bool checkUtf8(QByteArrayView bytes, unsigned char* carry, int& carried) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (carried > 0) {
            const int need = sequenceLength(carry[0]);
            while (carried < need && p < end)
                carry[carried++] = *p++;
            if (!validPrefix(carry, carried))
                return false;
            if (carried == need)
                carried = 0;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int need = sequenceLength(*p);
        if (need == 0)
            return false;
        const int have = int(std::min<qsizetype>(need, end - p));
        if (have >= 2 && !validPrefix(p, have))
            return false;
        if (have < need) {
            std::copy(p, end, carry);
            carried = have;
            return true;
        }
        p += need;
    }
    return true;
}

} // namespace

void EncodingSniffer::feed(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size() && m_fed + i < 3; ++i)
        m_head[m_fed + i] = static_cast<unsigned char>(bytes[i]);
    m_fed += bytes.size();
    if (!m_invalid)
        m_invalid = !checkUtf8(bytes, m_carry, m_carried);
}

TextEncoding EncodingSniffer::result() const {
    if (m_fed >= 3 && m_head[0] == 0xEF && m_head[1] == 0xBB && m_head[2] == 0xBF)
        return TextEncoding::Utf8;
    if (m_fed >= 2 && m_head[0] == 0xFF && m_head[1] == 0xFE)
        return TextEncoding::Utf16LE;
    if (m_fed >= 2 && m_head[0] == 0xFE && m_head[1] == 0xFF)
        return TextEncoding::Utf16BE;
    return m_invalid ? TextEncoding::Windows1251 : TextEncoding::Utf8;
}

qsizetype EncodingSniffer::markLength() const {
    if (m_fed >= 3 && m_head[0] == 0xEF && m_head[1] == 0xBB && m_head[2] == 0xBF)
        return 3;
    if (m_fed >= 2 && ((m_head[0] == 0xFF && m_head[1] == 0xFE) || (m_head[0] == 0xFE && m_head[1] == 0xFF)))
        return 2;
    return 0;
}

TextEncoding sniffEncoding(QByteArrayView bytes) {
    EncodingSniffer sniffer;
    sniffer.feed(bytes);
    // A sequence cut off at the end of the whole text is invalid.
    sniffer.feed(QByteArrayView("\n", 1));
    return sniffer.result();
}

QStringDecoder decoderFor(TextEncoding encoding) {
    return QStringDecoder(encodingName(encoding).toLatin1().constData(),
                          QStringDecoder::Flag::ConvertInitialBom);
}

} // namespace text
