#pragma once

#include "text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace text {

/// Bytes the encoding is decided on: this many from the first byte that is not plain ASCII.
inline constexpr qsizetype DecisionBytes = 64 * 1024;

/// Bytes above ASCII the window must hold before a text whose producer has stalled is decided on
/// them, unless it holds a line end: on Debian's Russian documentation, 24 letters of Russian
/// in any candidate read right in at least 99.7% of paragraphs (16 in 98.8%), and UTF-8 shows
/// by its own sequences (12 letters in 24 bytes).
inline constexpr qsizetype StallDecisionBytes = 24;

/// Decides the encoding of a text from its bytes, which may be fed in slices of any size; it keeps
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
///   for every eight of them, or one alone however few they are (a truncated last letter, a stray
///   byte), unless its reading shows mojibake (rare letters, controls), scores as no Russian
///   does, and an 8-bit reading is clearly plausible Russian; with one slip among fewer than
///   eight sequences, unless an 8-bit reading holds nothing a Russian text does not (below) and
///   reads as Russian better. A sequence cut by a full window's end is left out; cut by the
///   text's end, it is invalid.
/// - otherwise an 8-bit encoding (Windows-1251, KOI8-R, KOI8-U, CP866, ISO 8859-5, Mac Cyrillic).
///   Readings that give the same characters (capitals in CP866 and Mac Cyrillic, Russian in
///   KOI8-R and KOI8-U) are one, named by the first of that list. Each is scored by how Russian
///   its letter pairs are (a table built from a Russian corpus, ё scored as е), with penalties
///   for rare letters, Latin letters inside Cyrillic words, a capital after a small letter and
///   characters no text holds (controls, box drawing but CP866's frames), and its characters
///   that no Russian text holds where they stand are looked for: controls, rare letters, a
///   capital right after a small letter, signs glued to letters, dashes and closing quotes
///   glued to the front of a word, a letter alone between two frames. Where readings that hold
///   none of these read not clearly worse than the best, the best of them is taken.
///   Windows-1251, as the program has always read such files, unless another reading reads
///   clearly better than it and better than the rest, as Russian (or nearly, holding none of
///   those characters: words in frames); or Windows-1251 holds such characters and the other
///   does not, and reads as Russian letters or nearly as Russian. So a short text whose bytes
///   are all letters in one reading and not in Windows-1251 is read that way.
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

    /// Tells the sniffer, before it is fed, that the text began before the bytes it will be fed
    /// with plain ASCII: a byte-order mark or UTF-16 no longer shows in their first two bytes.
    void continuesText();

    void feed(QByteArrayView bytes);
    /// Takes `count` bytes of plain ASCII as fed without seeing them (they were looked through
    /// elsewhere): only while every byte fed is plain ASCII, after the first byte. The bytes fed
    /// next follow them; the window's decision reads the plain byte before it, so they start
    /// with a plain byte.
    void passPlainAscii(qint64 count);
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
    /// Whether the window holds enough to decide on before it is full (a pipe that stalled): a
    /// line end or StallDecisionBytes bytes above ASCII, and more than a UTF-8 sequence that the
    /// next bytes may complete (and two bytes at the start). One byte never decides.
    bool canDecide() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

/// How many bytes at the start are plain ASCII: printable characters, tab, line feed, form
/// feed, carriage return. They read alike in every candidate but UTF-16.
qsizetype plainAsciiLength(QByteArrayView bytes);

/// The encoding EncodingSniffer decides for these bytes.
TextEncoding sniffEncoding(QByteArrayView bytes);
} // namespace text
