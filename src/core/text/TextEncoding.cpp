#include "text/TextEncoding.h"

#include <QStringEncoder>

#include <algorithm>
#include <array>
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

// The 8-bit readings are scored on the first this many byte pairs around non-ASCII bytes: far
// more than any decision needs, and it keeps the sniffer's cost per byte low on big files.
constexpr qint64 SampledPairs = qint64(1) << 18;

} // namespace

struct EncodingSniffer::State {
    QByteArray head; // up to the first three bytes, for the byte-order mark
    qint64 total = 0;
    bool nonAscii = false;
    // UTF-16 without a mark: NUL and 0x04 bytes at even and odd offsets.
    qint64 zeros[2] = {0, 0};
    qint64 fours[2] = {0, 0};
    qint64 controls[2] = {0, 0}; // control characters read as UTF-16BE, UTF-16LE
    // Byte pairs with at least one byte above ASCII; the text is taken to start and end at a
    // word boundary (a space before and after it).
    // Made at the first such pair: an ASCII text never needs it.
    std::vector<quint32> pairCounts;
    std::vector<quint16> touched;
    qint64 sampled = 0;   // pairs counted
    qint64 highPairs = 0; // pairs seen
    uchar previous = ' ';
    // The UTF-8 reading while it stays valid, and its score; a sequence cut off by the end of
    // the bytes fed so far waits in the carry.
    QByteArray utf8Carry;
    bool utf8Valid = true;
    Symbol utf8Previous = Boundary;
    qint64 utf8Score = 0;
    SymbolPages symbols; // of the UTF-8 reading's characters
    // Decided once, when result() is first asked for.
    bool decided = false;
    TextEncoding encoding = TextEncoding::Utf8;
    qsizetype mark = 0;

    void count(uchar a, uchar b) {
        const quint16 index = quint16(a << 8 | b);
        if (pairCounts.empty())
            pairCounts.assign(0x10000, 0);
        if (pairCounts[index]++ == 0)
            touched.push_back(index);
    }
    /// Scores valid UTF-8, decoding it on the way (cheaper than a decoded copy).
    void scoreUtf8(QByteArrayView valid) {
        const qint16* pairs = pairTable().data();
        const auto* p = reinterpret_cast<const uchar*>(valid.data());
        const auto* end = p + valid.size();
        qint64 score = 0;
        Symbol prev = utf8Previous;
        while (p < end) {
            const uchar lead = *p;
            char16_t c;
            if (lead < 0x80) {
                c = lead;
                p += 1;
            } else if (lead < 0xE0) {
                c = char16_t((lead & 0x1F) << 6 | (p[1] & 0x3F));
                p += 2;
            } else if (lead < 0xF0) {
                c = char16_t((lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
                p += 3;
            } else {
                c = u' '; // beyond the BMP: neither for nor against
                p += 4;
            }
            const Symbol s = symbols[c];
            score += pairs[prev * 128 + s];
            prev = s;
        }
        utf8Previous = prev;
        utf8Score += score;
    }
    void checkUtf8(QByteArrayView bytes);
    void decide();
};

EncodingSniffer::EncodingSniffer() : m(std::make_unique<State>()) {}
EncodingSniffer::~EncodingSniffer() = default;

void EncodingSniffer::feed(QByteArrayView bytes) {
    State& s = *m;
    if (s.head.size() < 3)
        s.head += bytes.first(std::min<qsizetype>(bytes.size(), 3 - s.head.size()));
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    uchar prev = s.previous;
    bool nonAscii = s.nonAscii;
    qint64 offset = s.total;
    qint64 sampled = s.sampled;
    qint64 highPairs = s.highPairs;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = p[i];
        if (c < 0x20) {
            const int odd = int((offset + i) & 1);
            if (c == 0)
                ++s.zeros[odd];
            else if (c == 4)
                ++s.fours[odd];
            // A UTF-16 unit of a control character (not tab, CR, LF): binary data, not text.
            if (odd && (c == 0 ? isControl(prev) : prev == 0 && isControl(c)))
                ++s.controls[c == 0 ? 1 : 0];
        }
        if ((c | prev) & 0x80) {
            nonAscii = true;
            ++highPairs;
            if (sampled < SampledPairs) {
                ++sampled;
                s.count(prev, c);
            }
        }
        prev = c;
    }
    s.sampled = sampled;
    s.highPairs = highPairs;
    s.previous = prev;
    s.nonAscii = nonAscii;
    s.total += n;
    if (s.utf8Valid && nonAscii)
        s.checkUtf8(bytes);
}

void EncodingSniffer::State::checkUtf8(QByteArrayView bytes) {
    // In pieces that end on a character boundary (the rest waits for the next bytes), so that
    // bytes that are no UTF-8 stop the work soon.
    QByteArray joined;
    if (!utf8Carry.isEmpty()) {
        joined = utf8Carry + bytes;
        bytes = joined;
        utf8Carry.clear();
    }
    while (utf8Valid && !bytes.isEmpty()) {
        qsizetype size = std::min<qsizetype>(bytes.size(), 64 * 1024);
        // Leave out a sequence the piece would cut: it starts at most three bytes back.
        qsizetype start = size;
        while (start > 0 && size - start < 3 && (uchar(bytes[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0 && uchar(bytes[start - 1]) >= 0xC0) {
            const uchar lead = uchar(bytes[start - 1]);
            const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (size - (start - 1) < length)
                size = start - 1;
        }
        const QByteArrayView piece = bytes.first(size);
        if (size == 0) {
            utf8Carry = bytes.toByteArray(); // an unfinished sequence at the end
            break;
        }
        bytes = bytes.sliced(size);
        if (!piece.isValidUtf8()) {
            utf8Valid = false;
            break;
        }
        scoreUtf8(piece);
    }
}

void EncodingSniffer::State::decide() {
    decided = true;
    mark = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        encoding = TextEncoding::Utf8;
        mark = 3;
        return;
    }
    // Notepad's "Unicode" and "Unicode big endian".
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        encoding = head.startsWith("\xFF\xFE") ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        mark = 2;
        return;
    }
    if (total >= 2 && total % 2 == 0) {
        const qint64 units = total / 2;
        for (int high = 0; high < 2; ++high) {
            // High bytes of ASCII and Cyrillic characters are 0x00 and 0x04; their low bytes are
            // seldom either.
            const qint64 highBytes = zeros[high] + fours[high];
            if (highBytes * 10 >= units * 9 && zeros[1 - high] * 10 <= units &&
                controls[high] * 20 <= units) {
                encoding = high == 1 ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
                return;
            }
        }
    }
    if (!nonAscii) {
        encoding = TextEncoding::Utf8;
        return;
    }

    const ByteTables& tables = byteTables();
    qint64 scores[EightBitCount] = {};
    for (int e = 0; e < EightBitCount; ++e) {
        const Symbol* symbolOf = tables.symbols[e];
        const qint16* pairs = pairTable().data();
        qint64 score = 0;
        for (const quint16 index : touched)
            score += qint64(pairCounts[index]) * pairs[symbolOf[index >> 8] * 128 + symbolOf[index & 0xFF]];
        // Scaled to the whole text, to weigh against the UTF-8 reading's score.
        if (highPairs > sampled)
            score = qint64(double(score) * double(highPairs) / double(sampled));
        if (previous & 0x80) // the last byte and the boundary after the text
            score += pairScore(symbolOf[previous], Boundary);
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

    bool utf8Ok = utf8Valid;
    qint64 utf8Total = utf8Score;
    if (utf8Ok) {
        utf8Ok = utf8Carry.isEmpty(); // a sequence cut off by the end of the text
        utf8Total += pairScore(utf8Previous, Boundary);
    }
    if (utf8Ok) {
        // Valid UTF-8 stays UTF-8 unless it reads as mojibake while an 8-bit reading is Russian.
        const bool over = utf8Total < 0 && scores[best] > 0 && scores[best] - utf8Total >= OverUtf8Margin;
        encoding = over ? EightBit[best] : TextEncoding::Utf8;
        return;
    }
    // Another 8-bit encoding only when it reads clearly better than every other one.
    const bool other = best != 0 && scores[best] > 0 && scores[best] - runnerUp >= OtherEightBitMargin;
    encoding = other ? EightBit[best] : TextEncoding::Windows1251;
}

TextEncoding EncodingSniffer::result() const {
    if (!m->decided)
        m->decide();
    return m->encoding;
}

qsizetype EncodingSniffer::markLength() const {
    if (!m->decided)
        m->decide();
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

QString decodeText(const QByteArray& bytes, TextEncoding* used) {
    EncodingSniffer sniffer;
    sniffer.feed(bytes);
    const TextEncoding encoding = sniffer.result();
    if (used)
        *used = encoding;
    QByteArrayView rest = QByteArrayView(bytes).sliced(sniffer.markLength());
    if (encoding == TextEncoding::Utf8 && !sniffer.markLength())
        return QString::fromUtf8(rest); // the fast decoder; the bytes are valid UTF-8
    QStringDecoder decoder = decoderFor(encoding);
    // ICU converts at most about 2^30 characters at once.
    QString text;
    text.reserve(rest.size());
    while (!rest.isEmpty()) {
        const qsizetype piece = std::min(rest.size(), PieceChars);
        text += decoder.decode(rest.first(piece));
        rest = rest.sliced(piece);
    }
    return text;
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
