/*
 * Converts between UTF-8 and UTF-16 slice by slice, holding back what the end of a slice cuts in
 * two. Each converter picks its kernel once, at construction, and hands it the bulk of every
 * slice. The code here settles the joins first, so output keeps the input's order. The input ends
 * with a decode() whose `last` is true, or with finish().
 */
#include "kernels/Utf8Slices.h"

#include "kernels/Utf8SliceLoops.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace kernels {

namespace {

/// The converters of a form: the one place that chooses among them.
const detail::Utf8Kernel& kernelFor(Form form) {
#if TAVROLIN_BUILT_SSSE3 && TAVROLIN_BUILT_SSE2
    if (form == Form::Ssse3 && runs(Form::Ssse3))
        return detail::Ssse3Utf8;
#endif
#if TAVROLIN_BUILT_SSE2
    // An Ssse3 request that can't run lands here too, and gets SSE2 before the plain converters.
    if ((form == Form::Ssse3 || form == Form::Sse2) && runs(Form::Sse2))
        return detail::Sse2Utf8;
#endif
    Q_UNUSED(form);
    return detail::PlainUtf8;
}

/// The form chosen for the process: the widest it runs.
Form chosenForm() {
    return chosen().ssse3 ? Form::Ssse3 : chosen().sse2 ? Form::Sse2 : Form::Plain;
}

} // namespace

LosslessUtf8Decoder::LosslessUtf8Decoder() : LosslessUtf8Decoder(chosenForm()) {}

LosslessUtf8Decoder::LosslessUtf8Decoder(Form form) : m_kernel(&kernelFor(form)) {
    // Built once: decoders are made for every part a worker converts.
    static const std::array<char16_t, 128> high = [] {
        char bytes[128];
        for (int i = 0; i < 128; ++i)
            bytes[i] = char(0x80 + i);
        QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
        const QString text = cp1251.decode(QByteArrayView(bytes, 128));
        std::array<char16_t, 128> table{};
        // A byte left without a character becomes U+FFFD, so even an empty result fills the table.
        for (int i = 0; i < 128; ++i)
            table[size_t(i)] = i < text.size() ? text[i].unicode() : char16_t(0xFFFD);
        return table;
    }();
    std::copy(high.begin(), high.end(), m_high);
}

char16_t* LosslessUtf8Decoder::decode(QByteArrayView bytes, char16_t* out, bool last) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    // A sequence cut by the last slice is completed a byte at a time.
    while (m_carried > 0 && p < end) {
        m_carry[m_carried++] = *p++;
        // With `last` false an incomplete sequence stays: E2 82 waits in the carry until AC
        // completes U+20AC.
        const unsigned char* stop = m_kernel->decode(m_high, m_carry, m_carry + m_carried, out, false);
        const int rest = int(m_carry + m_carried - stop);
        // The kernel may take only the front of the carry; the rest moves down so the next byte is
        // appended behind it.
        std::memmove(m_carry, stop, size_t(rest));
        m_carried = rest;
    }
    // Bytes still carried mean the slice is used up. The main call below must not run then, as it
    // would reset m_carried and lose them.
    if (m_carried > 0) {
        if (last) {
            m_kernel->decode(m_high, m_carry, m_carry + m_carried, out, true);
            m_carried = 0;
        }
        return out;
    }
    const unsigned char* stop = m_kernel->decode(m_high, p, end, out, last);
    m_carried = int(end - stop);
    std::memcpy(m_carry, stop, size_t(m_carried));
    return out;
}

Utf8Encoder::Utf8Encoder() : Utf8Encoder(chosenForm()) {}

Utf8Encoder::Utf8Encoder(Form form) : m_kernel(&kernelFor(form)) {}

char* Utf8Encoder::encode(QStringView text, char* out) {
    const char16_t* s = text.utf16();
    const char16_t* end = s + text.size();
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (m_high && s < end) {
        const char16_t high = m_high;
        m_high = 0;
        if (*s >= 0xDC00 && *s <= 0xDFFF) {
            // For D83D then DE00: 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            o = detail::putFourBytes(o, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (*s - 0xDC00));
            ++s;
        } else {
            o = detail::putReplacement(o);
        }
    }
    return reinterpret_cast<char*>(m_kernel->encode(s, end, o, m_high));
}

char* Utf8Encoder::finish(char* out) {
    if (!m_high)
        return out;
    m_high = 0;
    return reinterpret_cast<char*>(detail::putReplacement(reinterpret_cast<unsigned char*>(out)));
}

} // namespace kernels
