#include "text/RussianScore.h"

#include <QChar>

namespace text::score {

namespace {

// The letters in the table's order: "абвгдеёжзийклмнопрстуфхцчшщъыьэюя".
constexpr int LetterCount = 33;

// log2(P(next | previous) * 34) in sixteenths of a bit; row and column 33: the word boundary.
constexpr qint16 Bigrams[LetterCount + 1][LetterCount + 1] = {
#include "text/RussianBigrams.inc"
};

// Penalties, in sixteenths of a bit.
constexpr int CapitalAfterSmall = 10 * 16;
constexpr int MixedScripts = 6 * 16;
constexpr int MinorLetter = 5 * 16;
constexpr int RareLetter = 8 * 16;
constexpr int SignPenalty = 2 * 16;
constexpr int UnusualPenalty = 8 * 16;
constexpr int GluedPunctuation = 4 * 16;
constexpr int FramePenalty = 16;

constexpr int Yo = 6; // ё in the table's order, after е
constexpr int YoPenalty = 1 * 16;

/// The row or column of a letter in the table. Most texts write е for ё, so its pairs are rare
/// in the corpus (hardly one word starts with it) while a text that writes ё has them where е
/// stands: ё is scored as е, a little less likely.
int bigram(int a, int b) {
    return Bigrams[a == Yo ? Yo - 1 : a][b == Yo ? Yo - 1 : b] - (b == Yo ? YoPenalty : 0);
}

} // namespace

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
        return Unusual;
    default:
        break;
    }
    if (c >= 0x400 && c <= 0x52F)
        return Rare;
    if (c < 0x80) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return Latin;
        return (c < 0x20 || c == 0x7F) ? Unusual : Boundary;
    }
    if (c < 0xA0 || (c >= 0x2500 && c <= 0x25FF) || (c >= 0x2200 && c <= 0x22FF) ||
        (c >= 0x2800 && c <= 0x28FF))
        return Unusual;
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

int pairScore(Symbol a, Symbol b) {
    // A frame stands between words as a space does, seldom right by a letter.
    if (a == Frame || b == Frame) {
        const Symbol x = a == Frame ? Boundary : a;
        const Symbol y = b == Frame ? Boundary : b;
        return pairScore(x, y) - (isRussian(x) || isRussian(y) ? GluedPunctuation : 0) -
               (b == Frame && a != Frame ? FramePenalty : 0);
    }
    const bool ra = isRussian(a);
    const bool rb = isRussian(b);
    if (ra && rb) {
        int s = bigram(a & ~CapitalBit, b & ~CapitalBit);
        if (!(a & CapitalBit) && (b & CapitalBit))
            s -= CapitalAfterSmall;
        return s;
    }
    if (ra && b == Boundary)
        return bigram(a & ~CapitalBit, LetterCount);
    if ((a == Boundary || a == Closing) && rb)
        return bigram(LetterCount, b & ~CapitalBit) - (a == Closing ? GluedPunctuation : 0);
    if (ra && b == Closing)
        return bigram(a & ~CapitalBit, LetterCount);
    if (a == Glued && rb)
        return bigram(LetterCount, b & ~CapitalBit) - GluedPunctuation;
    if (ra && b == Glued)
        return bigram(a & ~CapitalBit, LetterCount) - GluedPunctuation;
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
    case Unusual:
        s -= UnusualPenalty;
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

} // namespace text::score

namespace text {

double russianScore(QStringView text) {
    using namespace score;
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

} // namespace text
