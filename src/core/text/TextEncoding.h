#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <memory>
#include <optional>

namespace text {

/// How the bytes of a text file are read.
enum class TextEncoding { Utf8, Windows1251, Utf16LE, Utf16BE, Koi8R, Cp866, Iso8859_5, MacCyrillic };

/// Decides the encoding of a text from its bytes, which may be fed in pieces of any size; memory
/// stays the same whatever the length (about half a megabyte of counters).
///
/// The rule, in order:
/// - a UTF-8 byte-order mark: UTF-8; a UTF-16 one: UTF-16 of that byte order;
/// - an even number of bytes whose every other byte is NUL or 0x04 (mostly ASCII or Cyrillic
///   UTF-16 without a mark; an 8-bit text never holds NUL): UTF-16 of that byte order;
/// - only ASCII bytes: UTF-8 (every candidate reads them alike);
/// - otherwise each 8-bit Cyrillic decoding, and the UTF-8 one when the bytes are valid UTF-8, is
///   scored by how Russian its letter pairs are (a table built from a Russian corpus), with
///   penalties for rare letters, Latin letters inside Cyrillic words, a capital after a small
///   letter and characters no text holds (controls, box drawing). Valid UTF-8 stays UTF-8 unless
///   its decoding is implausible and an 8-bit decoding is clearly plausible Russian. Other bytes
///   are Windows-1251 unless another 8-bit encoding scores clearly better; where nothing decodes
///   as plausible Cyrillic, or two readings score alike (short texts), the choice is
///   Windows-1251, as the program has always read such files.
/// Every byte is looked at (UTF-8 validity, UTF-16 patterns); the 8-bit readings are scored on
/// the first 2^18 byte pairs around non-ASCII bytes, which is far more than a decision needs.
class EncodingSniffer {
public:
    EncodingSniffer();
    ~EncodingSniffer();
    EncodingSniffer(const EncodingSniffer&) = delete;
    EncodingSniffer& operator=(const EncodingSniffer&) = delete;

    void feed(QByteArrayView bytes);
    /// The encoding of all bytes fed so far.
    TextEncoding result() const;
    /// Bytes of the byte-order mark at the start of the text (0, 2 or 3), once result() holds it.
    qsizetype markLength() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

/// The encoding EncodingSniffer decides for these bytes.
TextEncoding sniffEncoding(QByteArrayView bytes);

/// A decoder for the bytes of a text in this encoding after its byte-order mark (a further mark
/// is kept as a character). Never fails for these encodings.
QStringDecoder decoderFor(TextEncoding encoding);

/// Decodes the bytes of a text file in the encoding EncodingSniffer decides (written to *used when
/// given), without its byte-order mark. Line ends are kept as they stand.
QString decodeText(const QByteArray& bytes, TextEncoding* used = nullptr);

/// The name of an encoding as the programs show it ("UTF-8", "windows-1251", "UTF-16LE", ...):
/// the name QStringDecoder takes for it.
QString encodingName(TextEncoding encoding);

/// Decodes bytes in the named encoding, any name QStringDecoder knows ("KOI8-R", "UTF-16BE",
/// "windows-1251"), with no detection: a byte-order mark of that encoding is dropped, bytes that
/// are invalid in it become U+FFFD, line ends are kept. Returns nullopt when the name is unknown.
std::optional<QString> decodeTextAs(QByteArrayView bytes, const QByteArray& encoding);

/// Whether QStringDecoder knows an encoding of that name.
bool isKnownEncoding(const QByteArray& encoding);

/// How Russian a decoded text reads: the score EncodingSniffer gives a decoding, in bits;
/// positive for plausible Russian, negative for mojibake, near zero for text without Cyrillic.
double russianScore(QStringView text);

/// Whether every character of the text has a Windows-1251 byte. Linear, allocates nothing.
bool fitsWindows1251(QStringView text);

/// The text in Windows-1251; call only when fitsWindows1251(). Works on texts of any length.
QByteArray encodeWindows1251(QStringView text);

/// The Windows-1251 byte of one character, if it has one.
std::optional<uchar> windows1251Byte(char16_t c);

/// The source of a run with every Cyrillic letter that arrives decomposed (a base letter followed
/// by combining marks, as some systems copy "й" as "и" + U+0306) composed to its single
/// character (NFC of that letter): й Й ё Ё ї Ї ў Ў and the like. Marks on other letters (Latin
/// among them) and marks that compose with nothing stay as they are. A text without combining
/// marks comes back as it is, without a copy.
QString composedCyrillic(const QString& text);

/// Whether a unit of s[from, to) is a combining mark after a Cyrillic letter, one that
/// composedCyrillic would compose (the unit before `from` counts as the one before it).
bool holdsDecomposed(const char16_t* s, qsizetype from, qsizetype to);

/// composedCyrillic over a text given in pieces of any size: what it passes to `out`, put
/// together, is composedCyrillic of the whole text. It holds back the last character of each
/// piece with the marks after it (marks in the next piece may belong to it); a piece without
/// decomposed letters is passed on without a copy.
class CyrillicComposer {
public:
    using Sink = std::function<void(QStringView)>;
    void feed(QStringView piece, const Sink& out);
    /// Passes on what is held back.
    void finish(const Sink& out);

private:
    /// A run of marks longer than this composes with nothing that matters: it is passed on.
    static constexpr qsizetype MaxHeld = 4096;
    QString m_held;
};

} // namespace text
