#pragma once

#include "kernels/Dispatch.h"

#include <QByteArrayView>
#include <QStringView>

namespace kernels {

namespace detail {
struct Utf8Kernel;
}

/// Decodes UTF-8 given in slices into UTF-16 without losing a byte: a sequence cut by the end
/// of a slice is completed from the next; every byte that begins no well-formed sequence (a
/// stray continuation byte, a lead byte without its continuation, an overlong form, a
/// surrogate, a code point above U+10FFFF, a sequence cut by the end of the input) becomes the
/// character of that byte in Windows-1251, as if the byte stood in a Windows-1251 text. So an
/// input that is mostly UTF-8 with some Windows-1251 keeps its letters, and every byte can be
/// told back from the text.
class LosslessUtf8Decoder {
public:
    /// A decoder of the form chosen for the process, or of the form given (one that runs(form);
    /// another gives the plain one): the tests check each against the plain one.
    LosslessUtf8Decoder();
    explicit LosslessUtf8Decoder(Form form);

    /// Units of room decode() needs for `bytes` input bytes.
    static constexpr qsizetype requiredSpace(qsizetype bytes) { return bytes + 4; }

    /// Writes the text of `bytes` at `out` and returns its end. With `last` false, a sequence cut
    /// at the end waits for the next slice; with `last` true it is decoded byte by byte.
    char16_t* decode(QByteArrayView bytes, char16_t* out, bool last);

private:
    const detail::Utf8Kernel* m_kernel;
    char16_t m_high[128];          ///< Windows-1251's characters of the bytes 0x80 to 0xFF
    unsigned char m_carry[4] = {}; ///< a sequence cut by the end of the last slice
    int m_carried = 0;
};

/// Encodes UTF-16 given in slices as UTF-8, byte for byte as QStringEncoder encodes the whole
/// text: a surrogate pair split between slices is joined; a lone surrogate becomes U+FFFD.
class Utf8Encoder {
public:
    /// An encoder of the form chosen for the process, or of the form given, as the decoder.
    Utf8Encoder();
    explicit Utf8Encoder(Form form);

    /// Bytes of room encode() or finish() need for `units` input units.
    static constexpr qsizetype requiredSpace(qsizetype units) { return 3 * units + 4; }

    /// Writes the UTF-8 of `text` at `out` and returns its end; a high surrogate at the end of
    /// `text` is kept for the next slice.
    char* encode(QStringView text, char* out);
    /// Writes what is kept (a lone high surrogate) and returns the end.
    char* finish(char* out);

private:
    const detail::Utf8Kernel* m_kernel;
    char16_t m_high = 0;
};

} // namespace kernels
