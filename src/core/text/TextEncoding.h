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

/// Bytes the encoding is decided on: this many from the first byte that is not plain ASCII.
inline constexpr qsizetype DecisionBytes = 64 * 1024;

/// Decides the encoding of a text from its bytes, which may be fed in pieces of any size; it keeps
/// no more than DecisionBytes of them.
///
/// Plain ASCII (printable characters, tab, line ends) reads the same in every candidate but
/// UTF-16, so the decision is made on a window of DecisionBytes that starts at the first other
/// byte, or at the text's start when that byte is one of the first two (a byte-order mark and
/// UTF-16 show there). Every reader of a text decides on the same window, so they agree
/// however long the text is. On the window, in order:
/// - a UTF-8 byte-order mark: UTF-8; a UTF-16 one: UTF-16 of that byte order;
/// - from the start, an even number of bytes whose every other byte is NUL or 0x04 (mostly ASCII
///   or Cyrillic UTF-16 without a mark; an 8-bit text never holds NUL): UTF-16 of that byte order;
/// - no byte above ASCII: UTF-8;
/// - UTF-8 when it holds well-formed multi-byte sequences and at most one byte that begins none
///   for every eight of them (a truncated last letter, a stray byte), unless its reading
///   shows mojibake (rare letters, controls), scores as no Russian does, and an 8-bit reading is
///   clearly plausible Russian. Each 8-bit Cyrillic reading is scored by how Russian its letter
///   pairs are (a table built from a Russian corpus), with penalties for rare letters, Latin
///   letters inside Cyrillic words, a capital after a small letter and characters no text holds
///   (controls, box drawing). A sequence cut by a full window's end is left out; cut by the
///   text's end, it is invalid.
/// - otherwise Windows-1251, unless another 8-bit encoding scores clearly better; where nothing
///   decodes as plausible Cyrillic, or two readings score alike (short texts), Windows-1251, as
///   the program has always read such files.
/// The rest of the text is read in the encoding decided: in UTF-8 a byte that begins no
/// well-formed sequence is its Windows-1251 letter (decodeLosslessUtf8); an 8-bit encoding reads
/// every byte as one character.
class EncodingSniffer {
public:
    enum class Judged {
        AsProse,
        /// The keys, values and names of a table file without their markers: an 8-bit reading
        /// far better than every other is taken even when none reads as Russian prose.
        AsTableItems,
    };
    explicit EncodingSniffer(Judged judged = Judged::AsProse);
    ~EncodingSniffer();
    EncodingSniffer(const EncodingSniffer&) = delete;
    EncodingSniffer& operator=(const EncodingSniffer&) = delete;

    void feed(QByteArrayView bytes);
    /// The encoding decided on the window as fed so far, taken as all of the text unless more
    /// bytes are to come (a pipe that stalled): then a UTF-8 sequence cut by the end of what came
    /// is left out of the decision.
    TextEncoding result(bool moreToCome = false) const;
    /// Bytes of the byte-order mark at the start of the text (0, 2 or 3), once result() holds it.
    qsizetype markLength() const;
    /// Whether the window holds DecisionBytes: more bytes change nothing.
    bool full() const;
    /// Where the window starts in the text; -1 while every byte fed is plain ASCII.
    qint64 windowStart() const;
    /// Whether the window holds a character to decide on before it is full: it has begun, and is
    /// more than a UTF-8 sequence that the next bytes may complete (and two bytes at the start).
    bool canDecide() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

/// The encoding EncodingSniffer decides for these bytes.
TextEncoding sniffEncoding(QByteArrayView bytes);

/// A decoder for the bytes of a text in this encoding after its byte-order mark (a further mark
/// is kept as a character). Never fails for these encodings.
QStringDecoder decoderFor(TextEncoding encoding);

/// UTF-8 read without losing a byte: every byte that begins no well-formed sequence (a stray
/// continuation byte, a lead byte without its continuation, an overlong form, a surrogate, a
/// sequence cut by the end) becomes its character in Windows-1251.
QString decodeLosslessUtf8(QByteArrayView bytes);

/// Decodes a text in this encoding given in pieces of any size (after its byte-order mark), as
/// decodeTextIn() decodes the whole.
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding);
    /// The text of the next piece; a character cut by its end waits for the next.
    QString decode(QByteArrayView bytes);
    /// The text of what waits at the end of the input.
    QString finish();

private:
    QString withoutLoneSurrogates(QString text);

    TextEncoding m_encoding;
    QStringDecoder m_qt;
    char16_t m_high = 0; // a high surrogate that ended the last piece of UTF-16
    QByteArray m_carry;  // UTF-8 cut by the end of a piece
    qint64 m_bytes = 0;  // UTF-16 bytes decoded and units they gave
    qint64 m_units = 0;
};

/// The text of bytes (after any byte-order mark) in this encoding: UTF-8 by decodeLosslessUtf8;
/// in UTF-16, a surrogate that is no half of a pair (a high one at the end among them) and an odd
/// last byte become U+FFFD, as the console program writes them. Line ends are kept as they stand.
QString decodeTextIn(QByteArrayView bytes, TextEncoding encoding);

/// The candidate encoding in which the bytes begin with `start`, if any (UTF-8 first).
std::optional<TextEncoding> encodingWithStart(QByteArrayView bytes, QStringView start);

/// Decodes the bytes of a text file in the encoding EncodingSniffer decides (written to *used when
/// given), without its byte-order mark, by decodeTextIn. A file that begins with `knownStart`
/// (a heading of the program's own files) in a candidate encoding, and without a byte-order mark,
/// is read in that encoding.
QString decodeText(const QByteArray& bytes, TextEncoding* used = nullptr, QStringView knownStart = {});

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
