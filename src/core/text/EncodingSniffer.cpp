#include "text/EncodingSniffer.h"

#include "kernels/PlainAscii.h"
#include "text/RussianScore.h"
#include "text/Utf8Sequence.h"

#include <QStringDecoder>

#include <algorithm>

namespace text {

using namespace score;

namespace {

// How much better a reading must score to be taken over the one the program has always chosen.
// Chosen on Debian's Russian documentation (bench/sniff_accuracy): with 8 bits no single word
// written in Windows-1251 or UTF-8 was read as anything else.
constexpr qint64 OtherEightBitMargin = 8 * 16;
constexpr qint64 OverUtf8Margin = 8 * 16;
constexpr qint64 NotRussianMargin = 16 * 16;
constexpr qint64 NearlyRussianPerByte = 16;
// How much better than each other reading but Windows-1251 the one taken must read.
constexpr qint64 OverOtherMargin = 2 * 16;

/// The 8-bit candidates, in the order ties are broken: Windows-1251 first; of two that read a
/// text alike, the first is named.
constexpr TextEncoding EightBit[] = {TextEncoding::Windows1251, TextEncoding::Koi8R,
                                     TextEncoding::Koi8U,       TextEncoding::Cp866,
                                     TextEncoding::Iso8859_5,   TextEncoding::MacCyrillic};
constexpr int EightBitCount = int(std::size(EightBit));

/// The character and symbol each byte decodes to in each 8-bit candidate.
struct ByteTables {
    char16_t chars[EightBitCount][256];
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
            QStringDecoder decoder(codecName(EightBit[e]), QStringDecoder::Flag::Stateless);
            const QString chars = decoder.decode(all);
            for (int i = 0; i < 256; ++i) {
                const char16_t c = chars.size() == 256 ? chars[i].unicode() : char16_t(0xFFFD);
                t.chars[e][i] = c;
                t.symbols[e][i] = symbols[c];
                // CP866 was the code page of DOS menus and tables: its box drawing and blocks
                // frame text.
                if (EightBit[e] == TextEncoding::Cp866 && c >= 0x2500 && c <= 0x25A0)
                    t.symbols[e][i] = Frame;
            }
        }
        return t;
    }();
    return tables;
}

/// Whether the symbol is a letter of any alphabet.
constexpr bool isLetter(Symbol s) {
    return isRussian(s) || s == Latin || s == Minor || s == Rare;
}

/// Whether the character c, of symbol s, standing after `a` with `b` after it, is one no Russian
/// text holds there: a character of no text (controls, rare letters, box drawing but as a
/// frame), a capital right after a small letter, a sign glued to a letter (but the degree sign
/// of "20°С"), punctuation that never begins a word glued to the front of one, or a letter
/// alone between two frames (UTF-8 read as CP866).
bool misfits(Symbol a, Symbol s, Symbol b, char16_t c) {
    if (isCapitalAfterSmall(a, s) || isCapitalAfterSmall(s, b) || (isRussian(s) && a == Frame && b == Frame))
        return true;
    switch (s) {
    case Rare:
    case Unusual:
        return true;
    case Sign:
        return c != u'°' && (isRussian(a) || isRussian(b));
    case Glued:
        return isRussian(a) || isRussian(b);
    case Closing:
        return isRussian(b);
    case Boundary:
        return c == u'’' && !isRussian(a) && isRussian(b); // an apostrophe at a word's start
    default:
        return false;
    }
}

constexpr bool isControl(uchar c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0;
}

} // namespace

qsizetype plainAsciiLength(QByteArrayView bytes) {
    return kernels::plainAsciiLength(reinterpret_cast<const uchar*>(bytes.data()), bytes.size());
}

namespace {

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
    bool atTextStart = true;  // a byte-order mark or UTF-16 may show in the first two bytes
    uchar first = 0;          // the first byte, where the window may start
    uchar before = ' ';       // the plain byte before the window
    qint64 windowStart = -1;  // -1 while every byte fed is plain ASCII
    QByteArray window;        // the bytes decided on
    qsizetype aboveAscii = 0; // bytes above ASCII in it
    bool lineEnd = false;     // whether it holds a line end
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

void EncodingSniffer::continuesText() {
    m->atTextStart = false;
}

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
        if (at < 2 && s.atTextStart) {
            // A byte-order mark or UTF-16 shows in the first two bytes: the window starts there.
            s.windowStart = 0;
            if (s.fed == 1) {
                s.window.append(char(s.first)); // plain ASCII
                s.lineEnd = s.first == '\n' || s.first == '\r';
            }
        } else {
            s.windowStart = at;
            from = plain;
            if (plain > 0)
                s.before = uchar(bytes[plain - 1]);
        }
    }
    const QByteArrayView added =
        bytes.sliced(from).first(std::min(bytes.size() - from, DecisionBytes - s.window.size()));
    s.window.append(added);
    s.aboveAscii += std::count_if(added.begin(), added.end(), [](char c) { return uchar(c) >= 0x80; });
    s.lineEnd = s.lineEnd || added.contains('\n') || added.contains('\r');
    s.fed += bytes.size();
}

void EncodingSniffer::passPlainAscii(qint64 count) {
    Q_ASSERT(m->windowStart < 0 && m->fed > 0 && count >= 0);
    m->fed += count;
}

bool EncodingSniffer::full() const {
    return m->window.size() >= DecisionBytes;
}

qint64 EncodingSniffer::windowStart() const {
    return m->windowStart;
}

bool EncodingSniffer::canDecide() const {
    const QByteArrayView w(m->window);
    if (m->windowStart < 0 || (m->windowStart == 0 && w.size() < 2) ||
        (!m->lineEnd && m->aboveAscii < StallDecisionBytes))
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
    if (windowStart == 0 && atTextStart) {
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
    qint64 strays = 0; // bytes that begin no sequence, but for one cut by the text's end
    qint64 odd = 0;    // mojibake signs in it: rare letters, controls, invalid bytes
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
        Symbol s = Unusual;
        if (length == 0) {
            ++invalid;
            ++strays;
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
        odd += s == Unusual || s == Rare;
        utf8Score += pairs[prev * 128 + s];
        prev = s;
    }
    if (ends && !cut)
        utf8Score += pairScore(prev, Boundary);

    // The 8-bit readings, by the byte pairs that hold a byte above ASCII; whether each holds a
    // character no Russian text holds where it stands; how many bytes it reads as letters.
    const ByteTables& tables = byteTables();
    qint64 count[256] = {};
    for (qsizetype i = 0; i < n; ++i)
        ++count[p[i]];
    qint64 scores[EightBitCount] = {};
    bool misfit[EightBitCount] = {};
    qint64 letters[EightBitCount] = {};
    for (int e = 0; e < EightBitCount; ++e) {
        const Symbol* sym = tables.symbols[e];
        const char16_t* chars = tables.chars[e];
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
        // Each byte above ASCII between the symbols of its neighbours (a boundary past the end).
        Symbol x = sym[before];
        for (qsizetype i = 0; i < n && !misfit[e]; ++i) {
            const Symbol y = i + 1 < n ? sym[p[i + 1]] : Boundary;
            if (p[i] & 0x80)
                misfit[e] = misfits(x, sym[p[i]], y, chars[p[i]]);
            x = sym[p[i]];
        }
        // A table lists letters alone as keys and values, each as likely as another.
        if (tableItems) {
            x = sym[before];
            for (qsizetype i = 0; i < n; ++i) {
                const Symbol s = sym[p[i]];
                const bool last = i + 1 == n;
                const Symbol y = last ? Boundary : sym[p[i + 1]];
                if ((p[i] & 0x80) && isRussian(s) && !isLetter(x) && !isLetter(y))
                    score -= pairs[x * 128 + s] + (!last || ends ? pairs[s * 128 + y] : 0);
                x = s;
            }
        }
        for (int c = 0x80; c < 256; ++c)
            letters[e] += isRussian(sym[c]) || sym[c] == Minor ? count[c] : 0;
        scores[e] = score;
    }
    // Readings that give the text's characters alike are one reading, named by the first.
    int same[EightBitCount];
    for (int e = 0; e < EightBitCount; ++e) {
        same[e] = e;
        for (int f = 0; f < e && same[e] == e; ++f) {
            bool alike = same[f] == f;
            for (int c = 0x80; c < 256 && alike; ++c)
                alike = count[c] == 0 || tables.chars[e][c] == tables.chars[f][c];
            if (alike)
                same[e] = f;
        }
    }
    // The best reading, unless one that holds nothing a Russian text does not reads not clearly
    // worse: then the best of those, among those.
    int best = 0;
    int bestFitting = -1;
    for (int e = 0; e < EightBitCount; ++e) {
        if (same[e] != e)
            continue;
        if (scores[e] > scores[best])
            best = e;
        if (!misfit[e] && (bestFitting < 0 || scores[e] > scores[bestFitting]))
            bestFitting = e;
    }
    const bool fittingOnly = bestFitting >= 0 && scores[bestFitting] + OtherEightBitMargin > scores[best];
    if (fittingOnly)
        best = bestFitting;
    const auto candidate = [&](int e) { return same[e] == e && (!fittingOnly || !misfit[e]); };
    qint64 runnerUp = scores[0]; // the best of the other candidates but Windows-1251, if any
    for (int e = 1; e < EightBitCount; ++e)
        if (e != best && candidate(e))
            runnerUp = std::max(runnerUp, scores[e]);

    if (valid > 0 && (invalid * ValidPerInvalid <= valid || strays + (cut && ends) <= 1)) {
        // UTF-8 unless its reading shows mojibake (rare letters, controls) and scores low while
        // an 8-bit reading is Russian; where it holds few letters beside its one slip, unless an
        // 8-bit reading holds nothing a Russian text does not and reads better.
        const bool over =
            invalid * ValidPerInvalid <= valid
                ? odd > 0 && utf8Score < 0 && scores[best] > 0 && scores[best] - utf8Score >= OverUtf8Margin
                : !misfit[best] && scores[best] > std::max<qint64>(utf8Score, 0);
        encoding = over ? EightBit[best] : TextEncoding::Utf8;
        return;
    }
    // Windows-1251, as the program has always read such files, unless another reading holds
    // nothing a Russian text does not while Windows-1251 does, reads not clearly worse and as
    // Russian letters; or it reads clearly better than Windows-1251 and better than the rest,
    // as Russian (the items of a table, single letters and signs, read as no Russian does in
    // any encoding, and there by far more).
    const qint64 overWindows = scores[best] - scores[0];
    // Nearly Russian: at most a bit against it for each byte above ASCII (words in frames).
    const bool nearlyRussian = !misfit[best] && scores[best] + NearlyRussianPerByte * aboveAscii > 0;
    const bool other =
        best != 0 &&
        (candidate(0)
             ? overWindows >= OtherEightBitMargin && scores[best] - runnerUp >= OverOtherMargin &&
                   (scores[best] > 0 || ((tableItems || nearlyRussian) && overWindows >= NotRussianMargin))
             : scores[best] + OtherEightBitMargin > 0 || letters[best] * 2 > aboveAscii);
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

} // namespace text
