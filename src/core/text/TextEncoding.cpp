#include "text/TextEncoding.h"

#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>
#include <memory>
#include <vector>

namespace text {

namespace {

// ---- What a character is, for scoring -------------------------------------------------------
// 0..32: a small Russian letter (the table's order), 64..96: the capital of one;
// the rest: kinds of other characters.
using Symbol = quint8;
constexpr Symbol Boundary = 33; // anything between words: spaces, digits, punctuation
constexpr Symbol Latin = 34;    // a letter of another script
constexpr Symbol Minor = 35;    // Ukrainian and Belarusian letters: rare in Russian, but real
constexpr Symbol Rare = 36;     // other Cyrillic letters (Ѹ, Ђ, Џ...): mojibake mostly
constexpr Symbol Sign = 37;     // symbols a text may hold now and then (§, ©, °, ¶)
constexpr Symbol Odd = 38;      // controls, box drawing, math operators: no text holds these
constexpr Symbol Closing = 39;  // punctuation that never stands right before a word (… — ”)
constexpr Symbol Glued = 40;    // signs that never touch a word (€ ™ † •)
constexpr Symbol CapitalBit = 64;

// The letters in the table's order: "абвгдеёжзийклмнопрстуфхцчшщъыьэюя".
constexpr int LetterCount = 33;

// log2(P(next | previous) * 34) in sixteenths of a bit; row and column 33: the word boundary.
constexpr qint16 Bigrams[LetterCount + 1][LetterCount + 1] = {
#include "text/RussianBigrams.inc"
};

// Penalties, in sixteenths of a bit.
constexpr int CapitalAfterSmall = 10 * 16;
constexpr int MixedScripts = 6 * 16;
constexpr int MinorLetter = 3 * 16;
constexpr int RareLetter = 8 * 16;
constexpr int SignPenalty = 2 * 16;
constexpr int OddPenalty = 8 * 16;
constexpr int GluedPunctuation = 4 * 16;

// How much better a reading must score to be taken over the one the program has always chosen.
// Chosen on Debian's Russian documentation (bench/sniff_accuracy): with 8 bits no single word
// written in Windows-1251 or UTF-8 was read as anything else.
constexpr qint64 OtherEightBitMargin = 8 * 16;
constexpr qint64 OverUtf8Margin = 8 * 16;
constexpr qint64 NotRussianMargin = 16 * 16;

constexpr bool isRussian(Symbol s) {
    return (s & ~CapitalBit) < LetterCount;
}

Symbol classify(char16_t c) {
    if (c >= 0x410 && c <= 0x44F) {
        const char16_t small = c < 0x430 ? char16_t(c + 0x20) : c;
        const int index = small <= u'е' ? small - u'а' : small - u'а' + 1; // ё follows е
        return Symbol(index | (c < 0x430 ? CapitalBit : 0));
    }
    if (c == u'ё')
        return 6;
    if (c == u'Ё')
        return 6 | CapitalBit;
    switch (c) {
    case u'є':
    case u'і':
    case u'ї':
    case u'ў':
    case u'ґ':
    case u'Є':
    case u'І':
    case u'Ї':
    case u'Ў':
    case u'Ґ':
        return Minor;
    case u'\t':
    case u'\n':
    case u'\r':
    case u'«':
    case u'»':
    case u'№':
    case 0xA0:
        return Boundary;
    // Where capitals of one code page are punctuation in another, these end up glued to the
    // front of words.
    case u'‚':
    case u'…':
    case u'‹':
    case u'›':
    case u'”':
    case u'–':
    case u'—':
        return Closing;
    case u'†':
    case u'‡':
    case u'‰':
    case u'•':
    case u'™':
    case u'€':
        return Glued;
    case 0xFFFD:
    case 0x2320:
    case 0x2321:
        return Odd;
    default:
        break;
    }
    if (c >= 0x400 && c <= 0x52F)
        return Rare;
    if (c < 0x80) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return Latin;
        return (c < 0x20 || c == 0x7F) ? Odd : Boundary;
    }
    if (c < 0xA0 || (c >= 0x2500 && c <= 0x25FF) || (c >= 0x2200 && c <= 0x22FF) ||
        (c >= 0x2800 && c <= 0x28FF))
        return Odd;
    // Three-byte UTF-8 outside the big East Asian scripts and the usual signs: what CP866 and
    // other 8-bit Cyrillic turns into when taken for UTF-8 (Sundanese, Batak, CJK extension A...).
    if ((c >= 0x800 && c < 0x2000) || (c >= 0x2C00 && c < 0x3000) || (c >= 0x3400 && c < 0x4E00) ||
        (c >= 0xA000 && c < 0xAC00))
        return Rare;
    if (c >= 0xA1 && c <= 0xBF)
        return Sign; // Latin-1 signs (§ ¶ · ° ±): they stand where another code page has letters
    if (QChar::isSurrogate(c))
        return Boundary; // characters beyond the BMP: neither for nor against
    const QChar ch(c);
    if (ch.isLetter())
        return Latin;
    if (ch.isSpace() || ch.isPunct() || ch.isDigit() || ch.isMark())
        return Boundary;
    return Sign;
}

/// The symbols of the code units, classified a page of 256 at a time as they are first looked
/// up: a text touches a few pages (ASCII, Cyrillic, punctuation), and classifying all 65,536
/// takes longer than scoring the bytes a decision is made on.
class SymbolPages {
public:
    Symbol operator[](char16_t c) {
        std::unique_ptr<Symbol[]>& page = m_pages[c >> 8];
        if (!page) [[unlikely]] {
            page = std::make_unique_for_overwrite<Symbol[]>(256);
            for (int i = 0; i < 256; ++i)
                page[i] = classify(char16_t((c & 0xFF00) | i));
        }
        return page[c & 0xFF];
    }

private:
    std::array<std::unique_ptr<Symbol[]>, 256> m_pages;
};

int pairScore(Symbol a, Symbol b) {
    const bool ra = isRussian(a);
    const bool rb = isRussian(b);
    if (ra && rb) {
        int s = Bigrams[a & ~CapitalBit][b & ~CapitalBit];
        if (!(a & CapitalBit) && (b & CapitalBit))
            s -= CapitalAfterSmall;
        return s;
    }
    if (ra && b == Boundary)
        return Bigrams[a & ~CapitalBit][LetterCount];
    if ((a == Boundary || a == Closing) && rb)
        return Bigrams[LetterCount][b & ~CapitalBit] - (a == Closing ? GluedPunctuation : 0);
    if (ra && b == Closing)
        return Bigrams[a & ~CapitalBit][LetterCount];
    if (a == Glued && rb)
        return Bigrams[LetterCount][b & ~CapitalBit] - GluedPunctuation;
    if (ra && b == Glued)
        return Bigrams[a & ~CapitalBit][LetterCount] - GluedPunctuation;
    if (a == Sign && rb)
        return -GluedPunctuation;
    if (ra && b == Sign)
        return -GluedPunctuation - SignPenalty;
    int s = 0;
    switch (b) {
    case Minor:
        s -= MinorLetter;
        break;
    case Rare:
        s -= RareLetter;
        break;
    case Sign:
        s -= SignPenalty;
        break;
    case Odd:
        s -= OddPenalty;
        break;
    default:
        break;
    }
    if ((ra && b == Latin) || (a == Latin && rb))
        s -= MixedScripts;
    return s;
}

/// pairScore() of every two symbols, looked up in the hot loops.
const std::vector<qint16>& pairTable() {
    static const std::vector<qint16> table = [] {
        std::vector<qint16> t(128 * 128);
        for (int a = 0; a < 128; ++a)
            for (int b = 0; b < 128; ++b)
                t[a * 128 + b] = qint16(pairScore(Symbol(a), Symbol(b)));
        return t;
    }();
    return table;
}

/// The 8-bit candidates, in the order ties are broken: Windows-1251 first.
constexpr TextEncoding EightBit[] = {TextEncoding::Windows1251, TextEncoding::Koi8R, TextEncoding::Cp866,
                                     TextEncoding::Iso8859_5, TextEncoding::MacCyrillic};
constexpr int EightBitCount = int(std::size(EightBit));

const char* icuName(TextEncoding e) {
    switch (e) {
    case TextEncoding::Windows1251:
        return "windows-1251";
    case TextEncoding::Koi8R:
        return "KOI8-R";
    case TextEncoding::Cp866:
        return "IBM866";
    case TextEncoding::Iso8859_5:
        return "ISO-8859-5";
    case TextEncoding::MacCyrillic:
        return "x-mac-cyrillic";
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Utf8:
        break;
    }
    return "UTF-8";
}

/// What each byte decodes to in each 8-bit candidate, and the symbol of that character.
struct ByteTables {
    QString chars[EightBitCount];
    Symbol symbols[EightBitCount][256];
};

const ByteTables& byteTables() {
    static const ByteTables tables = [] {
        ByteTables t;
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        SymbolPages symbols;
        for (int e = 0; e < EightBitCount; ++e) {
            QStringDecoder decoder(icuName(EightBit[e]), QStringDecoder::Flag::Stateless);
            t.chars[e] = decoder.decode(all);
            for (int i = 0; i < 256; ++i)
                t.symbols[e][i] = t.chars[e].size() == 256 ? symbols[t.chars[e][i].unicode()] : Odd;
        }
        return t;
    }();
    return tables;
}

constexpr qsizetype PieceChars = qsizetype(1) << 24;

constexpr bool isControl(uchar c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0;
}

/// Bytes every candidate reads alike as the same character, and that UTF-16 never starts with
/// two of: tab, line feed, form feed, carriage return and the printable ASCII characters.
constexpr bool isPlainAscii(uchar c) {
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

/// How many bytes at the start are plain ASCII.
qsizetype plainAsciiLength(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    constexpr quint64 ones = 0x0101010101010101u;
    constexpr quint64 highs = 0x8080808080808080u;
    while (i < n) {
        // Eight bytes a step while none is below 0x20 or above 0x7E; a tab or a line end is
        // passed a byte at a time.
        for (; i + 8 <= n; i += 8) {
            quint64 x;
            std::memcpy(&x, p + i, 8);
            const quint64 low = (x - 0x20 * ones) & ~x; // a byte below 0x20
            const quint64 top = (x + ones) | x;         // a byte of 0x7F or above
            if ((low | top) & highs)
                break;
        }
        for (const qsizetype stop = std::min(n, i + 8); i < stop; ++i)
            if (!isPlainAscii(p[i]))
                return i;
    }
    return n;
}

/// The length of the well-formed UTF-8 sequence at p (the Unicode standard's table 3-7), 0 when
/// none starts there, -1 when the bytes end inside one that may still be well-formed.
int wellFormedLength(const uchar* p, qsizetype available) {
    const uchar c = p[0];
    if (c < 0x80)
        return 1;
    int need = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int k = 1; k < need; ++k) {
        if (k >= available)
            return -1;
        const uchar b = p[k];
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return 0;
    }
    return need;
}

/// The symbol of a character of a UTF-8 reading. Box drawing and mathematical signs give away a
/// KOI8-R or CP866 text read as another code page; in valid UTF-8 they were written as such.
Symbol utf8Symbol(SymbolPages& symbols, char16_t c) {
    if (c >= 0x2500 && c <= 0x25FF)
        return Boundary;
    if (c >= 0x2200 && c <= 0x22FF)
        return Sign;
    return symbols[c];
}

/// Invalid bytes a UTF-8 reading may hold for each well-formed multi-byte sequence, at most:
/// a truncated last letter or a stray byte among letters keeps a text UTF-8, while an 8-bit
/// Cyrillic text read as UTF-8 is mostly invalid (a lead byte is rarely followed by a
/// continuation byte in it).
constexpr qint64 ValidPerInvalid = 8;

} // namespace

struct EncodingSniffer::State {
    bool tableItems = false;
    qint64 fed = 0;
    uchar first = 0;         // the first byte, where the window may start
    uchar before = ' ';      // the plain byte before the window
    qint64 windowStart = -1; // -1 while every byte fed is plain ASCII
    QByteArray window;       // the bytes decided on
    // Decided when result() is asked for, and again once more bytes went into the window.
    qsizetype decidedOn = -1;
    bool decidedWithMore = false;
    TextEncoding encoding = TextEncoding::Utf8;
    qsizetype mark = 0;

    void decide(bool more);
    bool utf16(QByteArrayView w);
};

EncodingSniffer::EncodingSniffer(Judged judged) : m(std::make_unique<State>()) {
    m->tableItems = judged == Judged::AsTableItems;
}
EncodingSniffer::~EncodingSniffer() = default;

void EncodingSniffer::feed(QByteArrayView bytes) {
    State& s = *m;
    if (bytes.isEmpty() || s.window.size() >= DecisionBytes) {
        s.fed += bytes.size();
        return;
    }
    if (s.fed == 0)
        s.first = uchar(bytes[0]);
    qsizetype from = 0;
    if (s.windowStart < 0) {
        const qsizetype plain = plainAsciiLength(bytes);
        if (plain == bytes.size()) {
            s.before = uchar(bytes.back());
            s.fed += bytes.size();
            return;
        }
        const qint64 at = s.fed + plain;
        if (at < 2) {
            // A byte-order mark or UTF-16 shows in the first two bytes: the window starts there.
            s.windowStart = 0;
            if (s.fed == 1)
                s.window.append(char(s.first));
        } else {
            s.windowStart = at;
            from = plain;
            if (plain > 0)
                s.before = uchar(bytes[plain - 1]);
        }
    }
    s.window.append(bytes.sliced(from).first(std::min(bytes.size() - from, DecisionBytes - s.window.size())));
    s.fed += bytes.size();
}

bool EncodingSniffer::full() const {
    return m->window.size() >= DecisionBytes;
}

qint64 EncodingSniffer::windowStart() const {
    return m->windowStart;
}

bool EncodingSniffer::canDecide() const {
    const QByteArrayView w(m->window);
    if (m->windowStart < 0 || (m->windowStart == 0 && w.size() < 2))
        return false;
    // A UTF-8 sequence cut by the end of what arrived, at most three bytes, may be completed.
    qsizetype start = w.size() - 1;
    while (start > 0 && w.size() - start < 4 && (uchar(w[start]) & 0xC0) == 0x80)
        --start;
    const auto* p = reinterpret_cast<const uchar*>(w.data());
    return start > 0 || wellFormedLength(p, w.size()) >= 0;
}

bool EncodingSniffer::State::utf16(QByteArrayView w) {
    const qsizetype units = w.size() / 2;
    if (units == 0)
        return false;
    qint64 zeros[2] = {0, 0};
    qint64 fours[2] = {0, 0};
    qint64 controls[2] = {0, 0}; // control characters read as UTF-16BE, UTF-16LE
    const auto* p = reinterpret_cast<const uchar*>(w.data());
    for (qsizetype i = 0; i < 2 * units; i += 2) {
        const uchar a = p[i];
        const uchar b = p[i + 1];
        zeros[0] += a == 0;
        zeros[1] += b == 0;
        fours[0] += a == 4;
        fours[1] += b == 4;
        // A UTF-16 unit of a control character (not tab, CR, LF): binary data, not text.
        controls[0] += a == 0 && isControl(b);
        controls[1] += b == 0 && isControl(a);
    }
    for (int high = 0; high < 2; ++high) {
        // High bytes of ASCII and Cyrillic characters are 0x00 and 0x04; their low bytes are
        // seldom either.
        const qint64 highBytes = zeros[high] + fours[high];
        if (highBytes * 10 >= units * 9 && zeros[1 - high] * 10 <= units && controls[high] * 20 <= units) {
            encoding = high == 1 ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
            return true;
        }
    }
    return false;
}

void EncodingSniffer::State::decide(bool more) {
    decidedOn = window.size();
    decidedWithMore = more;
    mark = 0;
    encoding = TextEncoding::Utf8;
    const QByteArrayView w(window);
    if (windowStart < 0)
        return; // plain ASCII
    if (windowStart == 0) {
        if (w.startsWith("\xEF\xBB\xBF")) {
            mark = 3;
            return;
        }
        // Notepad's "Unicode" and "Unicode big endian".
        if (w.startsWith("\xFF\xFE") || w.startsWith("\xFE\xFF")) {
            encoding = w.startsWith("\xFF\xFE") ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
            mark = 2;
            return;
        }
        if (utf16(w))
            return;
    }
    const auto* p = reinterpret_cast<const uchar*>(w.data());
    const qsizetype n = w.size();
    if (std::none_of(p, p + n, [](uchar c) { return c >= 0x80; }))
        return; // controls among ASCII
    // Whether the text ends with the window: then it ends at a word boundary, and a UTF-8
    // sequence cut by its end is invalid.
    const bool ends = n < DecisionBytes && !more;

    // The UTF-8 reading, character by character; a sequence cut by the window's end is left out.
    SymbolPages symbols;
    const qint16* pairs = pairTable().data();
    qint64 valid = 0;
    qint64 invalid = 0;
    qint64 odd = 0; // mojibake signs in it: rare letters, controls, invalid bytes
    qint64 utf8Score = 0;
    Symbol prev = symbols[before];
    bool cut = false;
    for (qsizetype i = 0; i < n;) {
        const int length = wellFormedLength(p + i, n - i);
        if (length < 0) {
            cut = true;
            if (ends)
                invalid += n - i;
            break;
        }
        char16_t c = u' '; // beyond the BMP: neither for nor against
        Symbol s = Odd;
        if (length == 0) {
            ++invalid;
            i += 1;
        } else {
            if (length == 1)
                c = p[i];
            else if (length == 2)
                c = char16_t((p[i] & 0x1F) << 6 | (p[i + 1] & 0x3F));
            else if (length == 3)
                c = char16_t((p[i] & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
            valid += length > 1;
            s = utf8Symbol(symbols, c);
            i += length;
        }
        odd += s == Odd || s == Rare;
        utf8Score += pairs[prev * 128 + s];
        prev = s;
    }
    if (ends && !cut)
        utf8Score += pairScore(prev, Boundary);

    // The 8-bit readings, by the byte pairs that hold a byte above ASCII.
    const ByteTables& tables = byteTables();
    qint64 scores[EightBitCount] = {};
    for (int e = 0; e < EightBitCount; ++e) {
        const Symbol* sym = tables.symbols[e];
        qint64 score = 0;
        uchar a = before;
        for (qsizetype i = 0; i < n; ++i) {
            const uchar b = p[i];
            if ((a | b) & 0x80)
                score += pairs[sym[a] * 128 + sym[b]];
            a = b;
        }
        if (ends && (a & 0x80)) // the last byte and the boundary after the text
            score += pairScore(sym[a], Boundary);
        scores[e] = score;
    }
    int best = 0;
    for (int e = 1; e < EightBitCount; ++e)
        if (scores[e] > scores[best])
            best = e;
    qint64 runnerUp = std::numeric_limits<qint64>::min();
    for (int e = 0; e < EightBitCount; ++e)
        if (e != best)
            runnerUp = std::max(runnerUp, scores[e]);

    if (valid > 0 && invalid * ValidPerInvalid <= valid) {
        // UTF-8 unless its reading shows mojibake (rare letters, controls) and scores low while
        // an 8-bit reading is Russian.
        const bool over =
            odd > 0 && utf8Score < 0 && scores[best] > 0 && scores[best] - utf8Score >= OverUtf8Margin;
        encoding = over ? EightBit[best] : TextEncoding::Utf8;
        return;
    }
    // Another 8-bit encoding only when it reads clearly better than every other one and as
    // Russian; the items of a table (single letters, pairs of letters, signs) read as no Russian
    // does in any encoding, and there by far more.
    const qint64 lead = scores[best] - runnerUp;
    const bool other = best != 0 && lead >= OtherEightBitMargin &&
                       (scores[best] > 0 || (tableItems && lead >= NotRussianMargin));
    encoding = other ? EightBit[best] : TextEncoding::Windows1251;
}

TextEncoding EncodingSniffer::result(bool moreToCome) const {
    if (m->decidedOn != m->window.size() || m->decidedWithMore != moreToCome)
        m->decide(moreToCome);
    return m->encoding;
}

qsizetype EncodingSniffer::markLength() const {
    if (m->decidedOn < 0)
        m->decide(false);
    return m->mark;
}

TextEncoding sniffEncoding(QByteArrayView bytes) {
    EncodingSniffer sniffer;
    sniffer.feed(bytes);
    return sniffer.result();
}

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
    case TextEncoding::Cp866:
    case TextEncoding::Iso8859_5:
    case TextEncoding::MacCyrillic:
        break;
    }
    return QStringDecoder(icuName(encoding));
}

QString decodeLosslessUtf8(QByteArrayView bytes) {
    // A byte-order mark in the text is kept as a character (QString::fromUtf8 drops one at the
    // start).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    if (bytes.isValidUtf8())
        return bytes.startsWith("\xEF\xBB\xBF") ? utf8.decode(bytes) : QString::fromUtf8(bytes);
    const QString& cp1251 = byteTables().chars[0];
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
        text += cp1251[p[i]];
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
        // A sequence cut by the end of the piece (three bytes at most) waits for the next one.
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
        const qsizetype piece = std::min(rest.size(), PieceChars);
        text += m_qt.decode(rest.first(piece));
        rest = rest.sliced(piece);
    }
    m_bytes += bytes.size();
    m_units += text.size();
    if (m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE)
        return withoutLoneSurrogates(std::move(text));
    return text;
}

QString TextDecoder::withoutLoneSurrogates(QString text) {
    // A surrogate that is no half of a pair is no character: U+FFFD, as the console program
    // writes it. A high surrogate at the end waits for the next piece.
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
    const bool cut = utf16 && (m_units * 2 < m_bytes || m_high);
    m_bytes = m_units = 0;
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
    constexpr TextEncoding candidates[] = {
        TextEncoding::Utf8,      TextEncoding::Windows1251, TextEncoding::Koi8R,   TextEncoding::Cp866,
        TextEncoding::Iso8859_5, TextEncoding::MacCyrillic, TextEncoding::Utf16LE, TextEncoding::Utf16BE};
    for (const TextEncoding e : candidates) {
        QStringEncoder encoder(icuName(e));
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

double russianScore(QStringView text) {
    SymbolPages symbols;
    qint64 score = 0;
    Symbol prev = Boundary;
    for (const QChar c : text) {
        const Symbol s = symbols[c.unicode()];
        score += pairScore(prev, s);
        prev = s;
    }
    score += pairScore(prev, Boundary);
    return double(score) / 16;
}

namespace {

/// The Windows-1251 byte of each character that has one (0 for none; NUL is never looked up).
const std::vector<uchar>& windows1251Bytes() {
    static const std::vector<uchar> bytes = [] {
        std::vector<uchar> map(0x10000, 0);
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
        const QString chars = cp1251.decode(all);
        if (chars.size() == 256)
            for (int i = 1; i < 256; ++i)
                if (chars[i] != QChar::ReplacementCharacter)
                    map[chars[i].unicode()] = uchar(i);
        return map;
    }();
    return bytes;
}

} // namespace

std::optional<uchar> windows1251Byte(char16_t c) {
    if (c < 0x80)
        return uchar(c);
    const uchar b = windows1251Bytes()[c];
    return b ? std::optional<uchar>(b) : std::nullopt;
}

QString encodingName(TextEncoding encoding) {
    return QString::fromLatin1(icuName(encoding));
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

bool fitsWindows1251(QStringView text) {
    // A scan rather than an encoding checked by decoding it back: ICU refuses to decode more than
    // about 5.4e8 bytes at once, which once sent such texts to UTF-8.
    const std::vector<uchar>& bytes = windows1251Bytes();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && !bytes[u])
            return false;
    }
    return true;
}

QByteArray encodeWindows1251(QStringView text) {
    QStringEncoder cp1251("windows-1251");
    QByteArray out;
    out.reserve(text.size());
    while (!text.isEmpty()) {
        const qsizetype piece = std::min(text.size(), PieceChars);
        out += cp1251.encode(text.first(piece));
        text = text.sliced(piece);
    }
    return out;
}

namespace {

bool isCombiningMark(char16_t c) {
    return c >= 0x300 && c <= 0x36F;
}

bool isCyrillicLetter(char16_t c) {
    return c >= 0x400 && c <= 0x4FF;
}

/// Whether a block of units holds a combining mark (U+0300 to U+036F).
bool holdsMark(const char16_t* s, qsizetype n) {
    qsizetype i = 0;
#ifdef __SSE2__
    // x - 0x300 < 0x70 unsigned is x + 0x7D00 < -0x8000 + 0x70 signed: two instructions a
    // vector, and one test for four of them.
    const auto marks = [s](qsizetype at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        return _mm_cmplt_epi16(_mm_add_epi16(x, _mm_set1_epi16(0x7D00)),
                               _mm_set1_epi16(short(-0x8000 + 0x70)));
    };
    for (; i + 32 <= n; i += 32)
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(marks(i), marks(i + 8)),
                                           _mm_or_si128(marks(i + 16), marks(i + 24)))))
            return true;
    for (; i + 8 <= n; i += 8)
        if (_mm_movemask_epi8(marks(i)))
            return true;
#endif
    for (; i < n; ++i)
        if (isCombiningMark(s[i]))
            return true;
    return false;
}

/// The first position of a mark that follows a Cyrillic letter, or text.size(). Every run's
/// source passes through here, so blocks without any mark are passed over eight units a step.
qsizetype firstDecomposed(QStringView text) {
    constexpr qsizetype Block = 256;
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype at = 0; at < n; at += Block) {
        const qsizetype end = std::min(n, at + Block);
        if (!holdsMark(s + at, end - at))
            continue;
        for (qsizetype i = std::max<qsizetype>(at, 1); i < end; ++i)
            if (isCombiningMark(s[i]) && isCyrillicLetter(s[i - 1]))
                return i;
    }
    return n;
}

QString composedFrom(QStringView text, qsizetype firstMark) {
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    out += text.first(firstMark - 1);
    for (qsizetype i = firstMark - 1; i < n;) {
        const char16_t c = text[i].unicode();
        qsizetype j = i + 1;
        if (isCyrillicLetter(c))
            while (j < n && isCombiningMark(text[j].unicode()))
                ++j;
        if (j > i + 1)
            out += text.sliced(i, j - i).toString().normalized(QString::NormalizationForm_C);
        else
            out += text[i];
        i = j;
    }
    return out;
}

} // namespace

bool holdsDecomposed(const char16_t* s, qsizetype from, qsizetype to) {
    const qsizetype begin = std::max<qsizetype>(from, 1) - 1;
    return begin < to && firstDecomposed(QStringView(s + begin, to - begin)) != to - begin;
}

QString composedCyrillic(const QString& text) {
    const qsizetype first = firstDecomposed(text);
    return first == text.size() ? text : composedFrom(text, first);
}

void CyrillicComposer::feed(QStringView piece, const Sink& out) {
    // Marks at the start of the piece belong to the character held back from the last one.
    qsizetype marks = 0;
    while (marks < piece.size() && isCombiningMark(piece[marks].unicode()))
        ++marks;
    m_held += piece.first(marks);
    piece = piece.sliced(marks);
    if (piece.isEmpty() && m_held.size() < MaxHeld)
        return;
    if (!m_held.isEmpty()) {
        out(composedCyrillic(m_held));
        m_held.clear();
    }
    if (piece.isEmpty())
        return;
    // The last character may get marks from the next piece: hold it back with the marks after it.
    qsizetype split = piece.size();
    while (split > 0 && isCombiningMark(piece[split - 1].unicode()))
        --split;
    split = std::max<qsizetype>(split - 1, 0);
    const QStringView ready = piece.first(split);
    if (const qsizetype first = firstDecomposed(ready); first == ready.size())
        out(ready);
    else
        out(composedFrom(ready, first));
    m_held = piece.sliced(split).toString();
}

void CyrillicComposer::finish(const Sink& out) {
    if (!m_held.isEmpty())
        out(composedCyrillic(m_held));
    m_held.clear();
}

} // namespace text
