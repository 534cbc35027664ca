#pragma once

// Stand-in for the encoding sniffer until the full one arrives: the same names and promises,
// today's rule only (a byte-order mark, else valid UTF-8, else Windows-1251). Included from
// TextEncoding.h; include that header, not this one.

#include "text/TextEncoding.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace text {

/// Decides the encoding of a text from its first bytes, given in pieces: a UTF-8 or UTF-16
/// byte-order mark decides; else bytes that are valid UTF-8 (only ASCII included) are UTF-8;
/// else Windows-1251. A sequence cut off at the end of what was fed is not held against UTF-8:
/// the bytes fed are taken as the beginning of a longer text.
class EncodingSniffer {
public:
    void feed(QByteArrayView bytes);
    TextEncoding result() const;
    /// Bytes of the byte-order mark at the start that decided result() (3 for UTF-8, 2 for
    /// UTF-16), 0 when there is none. The decoder of decoderFor() expects them skipped.
    qsizetype markLength() const;

private:
    unsigned char m_head[3] = {};
    qsizetype m_fed = 0;
    unsigned char m_carry[4] = {}; ///< the start of a sequence cut off by the end of a piece
    int m_carried = 0;
    bool m_invalid = false;
};

/// The encoding of a whole text by the sniffer's rule; a sequence cut off at its end is invalid.
TextEncoding sniffEncoding(QByteArrayView bytes);

/// A decoder of the encoding that keeps every character, an initial U+FEFF included (skip
/// markLength() bytes first); bytes invalid in the encoding become U+FFFD.
QStringDecoder decoderFor(TextEncoding encoding);

} // namespace text
