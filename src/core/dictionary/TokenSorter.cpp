#include "dictionary/TokenSorter.h"

#include "dictionary/KeepList.h"
#include "dictionary/KeyboardLayout.h"
#include "dictionary/Speller.h"
#include "engine/Alphabet.h"

#include <algorithm>
#include <array>

namespace dictionary {

namespace {

// log2(P_russian / P_english) of Latin letter pairs, sixteenths of a bit: tools/make-latin-letters.py.
constexpr qint16 LatinLetters[27][27] = {
#include "dictionary/LatinLetters.inc"
};
constexpr int LatinBoundary = 26;

// log2(P(next | previous) * 34) of Russian letter pairs, sixteenths of a bit: the sniffer's
// (tools/make-russian-bigrams.py); order "абвгдеёжзийклмнопрстуфхцчшщъыьэюя", then the boundary.
constexpr qint16 RussianPairs[34][34] = {
#include "text/RussianBigrams.inc"
};
constexpr int RussianBoundary = 33;

// A word no dictionary knows is kept when twice the mean odds of its Latin letter pairs
// (Russian against English) and the mean plausibility of the letter pairs of its Cyrillic
// reading, both in sixteenths of a bit, add up to less than KeepLine; a capital inside a
// sentence moves the line by CapitalBias towards keeping.
constexpr int KeepLine = -5;
constexpr int CapitalBias = 12;
// Mean odds above this (Russian in Latin letters against English, sixteenths of a bit per pair)
// spare a word the English dictionary.
constexpr int EnglishLetters = 16;
// Mean odds below this in one of the words of a hyphenated word written with a capital in each
// (Wi-Fi) keep it as a name, though each may read as Russian.
constexpr int NameWordOdds = -16;
// Per letter, in sixteenths of a bit: a word the layout reads as Russian at least as plausible
// as LayoutFloor, and LayoutMargin likelier than what the reader made of it, is read by the layout.
constexpr int LayoutFloor = 8;
constexpr int LayoutMargin = 24;

bool isLatin(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}
bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
bool isCyrillicLetter(QChar c) {
    return engine::LetterIndex(engine::lowerUnit(c.unicode())) >= 0;
}

bool oneOf(QStringView word, std::initializer_list<const char16_t*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char16_t* w) {
        return word.compare(QStringView(w), Qt::CaseInsensitive) == 0;
    });
}

bool isExtension(QStringView e) {
    return oneOf(e, {u"txt",  u"pdf",  u"doc", u"docx", u"odt",  u"ods",     u"odp",     u"xls",  u"xlsx",
                     u"ppt",  u"pptx", u"rtf", u"html", u"htm",  u"xml",     u"json",    u"csv",  u"ini",
                     u"conf", u"cfg",  u"log", u"md",   u"sh",   u"py",      u"c",       u"h",    u"cpp",
                     u"hpp",  u"cc",   u"js",  u"ts",   u"css",  u"png",     u"jpg",     u"jpeg", u"gif",
                     u"svg",  u"bmp",  u"tif", u"tiff", u"webp", u"mp3",     u"mp4",     u"avi",  u"mkv",
                     u"mov",  u"wav",  u"ogg", u"flac", u"zip",  u"gz",      u"tgz",     u"tar",  u"bz2",
                     u"xz",   u"7z",   u"rar", u"deb",  u"rpm",  u"iso",     u"img",     u"exe",  u"dll",
                     u"so",   u"msi",  u"bat", u"cmd",  u"ps1",  u"tex",     u"epub",    u"djvu", u"fb2",
                     u"sql",  u"db",   u"yml", u"yaml", u"toml", u"desktop", u"service", u"bak",  u"tmp",
                     u"iso",  u"apk",  u"jar", u"java", u"rs",   u"go"});
}

bool isTopLevelDomain(QStringView e) {
    return oneOf(e, {u"com", u"org", u"net", u"ru", u"su", u"ua", u"by", u"kz",  u"de",
                     u"uk",  u"fr",  u"it",  u"es", u"nl", u"eu", u"us", u"io",  u"info",
                     u"edu", u"gov", u"biz", u"me", u"tv", u"jp", u"cn", u"pl",  u"cz",
                     u"fi",  u"se",  u"no",  u"ch", u"at", u"ca", u"au", u"dev", u"app"});
}

bool isKeyName(QStringView k) {
    if (k.size() == 1)
        return true;
    if ((k[0] == u'F' || k[0] == u'f') && std::all_of(k.begin() + 1, k.end(), isDigit))
        return true;
    return oneOf(k, {u"ctrl",     u"control",   u"alt",  u"altgr", u"shift",  u"win",   u"cmd",
                     u"command",  u"super",     u"meta", u"fn",    u"option", u"del",   u"delete",
                     u"ins",      u"insert",    u"tab",  u"esc",   u"escape", u"enter", u"return",
                     u"space",    u"backspace", u"home", u"end",   u"pgup",   u"pgdn",  u"pageup",
                     u"pagedown", u"up",        u"down", u"left",  u"right",  u"prtsc", u"printscreen",
                     u"break",    u"pause"});
}
bool isModifier(QStringView k) {
    return oneOf(k, {u"ctrl", u"control", u"alt", u"altgr", u"shift", u"win", u"cmd", u"command", u"super",
                     u"meta", u"fn", u"option"});
}

bool isKeyCombination(QStringView core) {
    if (!core.contains(u'+'))
        return false;
    bool modifier = false;
    for (QStringView key : core.split(u'+')) {
        if (key.isEmpty() || !isKeyName(key))
            return false;
        modifier |= isModifier(key);
    }
    return modifier;
}

// A site's name: labels of letters, digits and hyphens joined by dots, ending in a known domain.
bool isSiteName(QStringView core) {
    const qsizetype dot = core.lastIndexOf(u'.');
    if (dot <= 0 || !isTopLevelDomain(core.sliced(dot + 1)))
        return false;
    return std::all_of(core.begin(), core.end(),
                       [](QChar c) { return isLatin(c) || isDigit(c) || c == u'-' || c == u'.'; }) &&
           !core.contains(QStringView(u".."));
}

bool isEmail(QStringView core) {
    const qsizetype at = core.indexOf(u'@');
    if (at <= 0 || core.indexOf(u'@', at + 1) >= 0)
        return false;
    const QStringView domain = core.sliced(at + 1);
    const qsizetype dot = domain.lastIndexOf(u'.');
    return dot > 0 && dot + 2 <= domain.size() &&
           std::all_of(domain.begin(), domain.end(),
                       [](QChar c) { return isLatin(c) || isDigit(c) || c == u'-' || c == u'.'; }) &&
           std::all_of(domain.begin() + dot + 1, domain.end(), isLatin);
}

bool isFileName(QStringView core) {
    const qsizetype dot = core.lastIndexOf(u'.');
    if (dot <= 0 || !isExtension(core.sliced(dot + 1)))
        return false;
    return std::all_of(core.begin(), core.begin() + dot, [](QChar c) {
        return isLatin(c) || isDigit(c) || c == u'_' || c == u'-' || c == u'.' || c.unicode() > 127;
    });
}

bool isRomanNumeral(QStringView core) {
    if (core.size() < 2 ||
        !std::all_of(core.begin(), core.end(), [](QChar c) { return among(c, u"IVXLCDM"); }))
        return false;
    // M{0,3} (CM|CD|D?C{0,3}) (XC|XL|L?X{0,3}) (IX|IV|V?I{0,3})
    qsizetype i = 0;
    auto digit = [&](QChar one, QChar five, QChar ten) {
        const QStringView rest = core.sliced(i);
        if (rest.size() >= 2 && rest[0] == one && (rest[1] == ten || rest[1] == five)) {
            i += 2;
            return;
        }
        if (rest.startsWith(five))
            ++i;
        for (int k = 0; k < 3 && i < core.size() && core[i] == one; ++k)
            ++i;
    };
    for (int k = 0; k < 3 && i < core.size() && core[i] == u'M'; ++k)
        ++i;
    digit(u'C', u'D', u'M');
    digit(u'X', u'L', u'C');
    digit(u'I', u'V', u'X');
    return i == core.size();
}

// A capital right after a small letter (LibreOffice, iPhone): no scheme writes Russian so; a
// capital letter of several Latin letters is written CH or Ch, never cH.
bool hasInnerCapitals(QStringView core) {
    for (qsizetype i = 1; i < core.size(); ++i)
        if (isLatin(core[i]) && core[i].isUpper() && isLatin(core[i - 1]) && core[i - 1].isLower())
            return true;
    return false;
}

// Mean log-odds per letter pair of Russian in Latin letters against English, sixteenths of a bit.
int latinOdds(QStringView core) {
    int last = LatinBoundary, sum = 0, pairs = 0;
    for (QChar c : core) {
        const char16_t u = c.unicode() | 0x20;
        const int i = isLatin(c) ? u - u'a' : LatinBoundary;
        if (i == LatinBoundary && last == LatinBoundary)
            continue;
        sum += LatinLetters[last][i];
        ++pairs;
        last = i;
    }
    if (last != LatinBoundary) {
        sum += LatinLetters[last][LatinBoundary];
        ++pairs;
    }
    return pairs ? sum / pairs : 0;
}

int russianIndex(QChar c) {
    const char16_t u = engine::lowerUnit(c.unicode());
    if (u == u'ё')
        return 6;
    if (u >= u'а' && u <= u'я')
        return u <= u'е' ? u - u'а' : u - u'а' + 1;
    return RussianBoundary;
}

// Mean letter-pair score of the Cyrillic words of `text` per letter, sixteenths of a bit; a
// Latin letter left in it counts as the least likely pair.
int russianPlausibility(QStringView text) {
    int last = RussianBoundary, sum = 0, letters = 0;
    bool small = false;
    for (QChar c : text) {
        // A capital after a small letter: a shifted key where the layout has a sign.
        if (c.isUpper() && small)
            sum -= 12 * 16;
        small = c.isLower();
        if (isLatin(c)) {
            sum -= 12 * 16;
            ++letters;
            last = RussianBoundary;
            continue;
        }
        const int i = russianIndex(c);
        if (i == RussianBoundary && last == RussianBoundary)
            continue;
        sum += RussianPairs[last][i];
        letters += i != RussianBoundary;
        last = i;
    }
    if (last != RussianBoundary)
        sum += RussianPairs[last][RussianBoundary];
    return letters ? sum / letters : -12 * 16;
}

// Whether `reading`, what the reader made of a token whose core is a number, a hyphen and a few
// Latin letters (25-j, 3-h), ends in a Russian numeral's ending (25-й, 3-х).
bool numeralEnding(QStringView core, QStringView reading) {
    const qsizetype hyphen = core.indexOf(u'-');
    if (hyphen <= 0 || core.size() - hyphen - 1 > 3 || core.size() - hyphen - 1 < 1 ||
        !std::all_of(core.begin(), core.begin() + hyphen, isDigit) ||
        !std::all_of(core.begin() + hyphen + 1, core.end(),
                     [](QChar c) { return isLatin(c) && c.isLower(); }))
        return false;
    const TokenCore r = coreOf(reading);
    const QStringView readingCore = reading.sliced(r.from, r.to - r.from);
    const qsizetype at = readingCore.lastIndexOf(u'-');
    return at > 0 && oneOf(readingCore.sliced(at + 1),
                           {u"й",  u"я",  u"е",  u"го", u"му", u"м",  u"ми", u"х",  u"ю",  u"ти", u"ой",
                            u"ый", u"ий", u"ая", u"ое", u"ые", u"ых", u"ым", u"ом", u"ей", u"ую", u"их"});
}

// Whether a ' between letters stands for a letter (Makdonal'ds) rather than English's elision:
// not before an English ending (don't, Debian's, we'll), not after a single letter (O'Reilly),
// not one of several (rock'n'roll).
bool apostropheLetter(QStringView core) {
    const qsizetype at = core.indexOf(u'\'');
    if (at <= 1 || at + 1 >= core.size() || !isLatin(core[at - 1]) || !isLatin(core[at + 1]) ||
        core.indexOf(u'\'', at + 1) >= 0)
        return false;
    return !oneOf(core.sliced(at + 1), {u"s", u"t", u"d", u"ll", u"re", u"ve", u"m"});
}

// The patterns of addresses, paths, options, key combinations, file names and digits.
std::optional<KeepReason> patternOf(QStringView core) {
    if (core.contains(QStringView(u"://")) || core.startsWith(QStringView(u"www."), Qt::CaseInsensitive) ||
        core.startsWith(QStringView(u"mailto:"), Qt::CaseInsensitive))
        return KeepReason::Address;
    if (core.contains(u'@') && isEmail(core))
        return KeepReason::Email;
    if ((core.size() >= 3 && isLatin(core[0]) && core[1] == u':' && (core[2] == u'\\' || core[2] == u'/')) ||
        core.contains(u'\\'))
        return KeepReason::Path;
    if ((core.size() >= 2 && core[0] == u'/' && (isLatin(core[1]) || core[1] == u'.' || core[1] == u'_')) ||
        core.startsWith(QStringView(u"~/")) || core.startsWith(QStringView(u"./")) ||
        core.startsWith(QStringView(u"../")))
        return KeepReason::Path;
    if (core.size() >= 2 && core[0] == u'-' &&
        (isLatin(core[1]) || (core[1] == u'-' && core.size() >= 3 && isLatin(core[2]))))
        return KeepReason::Option;
    if (isKeyCombination(core))
        return KeepReason::Keys;
    if (core.size() >= 2 && core[0] == u'.' && isLatin(core[1]))
        return KeepReason::FileName; // .deb, .bashrc
    if (core.contains(u'.')) {
        if (isFileName(core))
            return KeepReason::FileName;
        if (isSiteName(core))
            return KeepReason::Address;
    }
    // Digits, but not those of chat spelling, nor a number before a hyphen (32-bitnyh: the
    // word after it decides).
    qsizetype number = 0;
    while (number < core.size() && isDigit(core[number]))
        ++number;
    const QStringView rest =
        number > 0 && number < core.size() && core[number] == u'-' ? core.sliced(number) : core;
    if (std::any_of(rest.begin(), rest.end(),
                    [](QChar c) { return isDigit(c) && c != u'3' && c != u'4' && c != u'6'; }))
        return KeepReason::Digits;
    if (core.contains(u'_'))
        return KeepReason::Name;
    return std::nullopt;
}

} // namespace

TokenCore coreOf(QStringView token) {
    TokenCore c{0, token.size()};
    bool quoted = false; // by ' as a quotation mark, which inside a word is a letter
    while (c.from < c.to && among(token[c.from], u"([{«\"'„“‘<"))
        quoted |= token[c.from++] == u'\'';
    while (c.to > c.from &&
           (among(token[c.to - 1], u".,;:!?)]}»\"”’…>") || (quoted && token[c.to - 1] == u'\'')))
        --c.to;
    return c;
}

TokenSorter::TokenSorter(std::shared_ptr<const Speller> russian, std::shared_ptr<const Speller> english,
                         std::shared_ptr<const KeepList> keep)
    : m_russian(std::move(russian)), m_english(std::move(english)), m_keep(std::move(keep)) {}

TokenSorter::~TokenSorter() = default;

std::optional<KeepReason> TokenSorter::byForm(QStringView core) const {
    if (core.isEmpty())
        return std::nullopt;
    if (m_keep && m_keep->contains(core))
        return KeepReason::KeepList;
    // Most tokens are letters, the signs that stand for letters and hyphens inside: only their
    // capitals can tell.
    const bool letters = core[0] != u'-' && std::all_of(core.begin(), core.end(), [](QChar c) {
                             return isLatin(c) || c == u'\'' || c == u'`' || c == u'"' || c == u'-';
                         });
    if (!letters)
        if (const std::optional<KeepReason> reason = patternOf(core))
            return reason;
    if (isRomanNumeral(core))
        return KeepReason::Roman;
    if (hasInnerCapitals(core))
        return KeepReason::Name;
    return std::nullopt;
}

bool TokenSorter::russianWords(QStringView text, qsizetype longest) const {
    qsizetype any = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!isCyrillicLetter(text[i])) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && isCyrillicLetter(text[j]))
            ++j;
        if (!m_russian->check(text.sliced(i, j - i)))
            return false;
        any = std::max(any, j - i);
        i = j;
    }
    return any >= longest;
}

bool TokenSorter::englishWord(QStringView core) const {
    if (!m_english || !std::any_of(core.begin(), core.end(), isLatin))
        return false;
    // The sign ` stands for a letter in Russian in Latin letters only.
    if (core.contains(u'`') || core.contains(u'"'))
        return false;
    // Letters that read as Russian far more than as English are not worth a look in the English
    // dictionary, which has no stem test to turn words away without its lock.
    if (latinOdds(core) > EnglishLetters)
        return false;
    return m_english->check(core);
}

TokenChoice TokenSorter::byWords(QStringView token, QStringView core, bool russianKnown, QStringView reading,
                                 const Context& context) const {
    int letters = 0, upper = 0, vowels = 0;
    bool digits = false, inside = false;
    for (qsizetype i = 0; i < core.size(); ++i) {
        const QChar c = core[i];
        letters += isLatin(c);
        upper += isLatin(c) && c.isUpper();
        vowels += isLatin(c) && among(c, u"aeiouyAEIOUY");
        digits |=
            isDigit(c) && !(i + 1 < core.size() && core[i + 1] == u'-' && !core.first(i).contains(u'-'));
        // A dot or a slash between letters: a file, a package, a pair of names.
        inside |= (c == u'.' || c == u'/') && i > 0 && i + 1 < core.size() && !core[i - 1].isSpace() &&
                  core[i - 1] != u'.' && (isLatin(core[i + 1]) || core[i + 1] == u'+');
    }
    const bool capitals = letters >= 2 && upper == letters;
    const bool signs = layout::hasLetterSigns(token);
    // Where the text before was typed on the wrong layout, or the token holds the layout's signs,
    // the layout is asked first; otherwise after the two dictionaries, and only for a word of two
    // letters or more (a single letter is a word in either reading).
    const bool layoutFirst = signs || context.layoutBefore;
    QString byLayout;
    auto layoutKnown = [&] {
        if (byLayout.isNull())
            byLayout = layout::fromUsLayout(token);
        return russianWords(byLayout, layoutFirst ? 1 : 2);
    };
    if (layoutFirst && layoutKnown())
        return {TokenChoice::Kind::Layout};
    // A letter alone is a Russian word or an abbreviation of one (t. e., B.), in any scheme; one
    // that is no Russian word in Latin letters is a preposition or conjunction typed on the
    // wrong layout (D for В, b for и), unless a dot makes it an abbreviation.
    if (letters == 1 && core.size() == 1)
        return !russianKnown && !token.contains(u'.') && russianWords(layout::fromUsLayout(core))
                   ? TokenChoice{TokenChoice::Kind::Layout}
                   : TokenChoice{TokenChoice::Kind::Russian};
    // A number with a Russian ending (25-j, 3-h: 25-й, 3-х).
    if (numeralEnding(core, reading))
        return {TokenChoice::Kind::Russian};
    // Two letters that the reader makes one letter of, a Russian word of one letter (zh for the
    // particle ж): no layout's word, no name.
    if (letters == 2 && core.size() == 2 && !capitals) {
        const TokenCore r = coreOf(reading);
        if (r.to - r.from == 1 && among(reading[r.from].toLower(), u"абвжикосуя"))
            return {TokenChoice::Kind::Russian};
    }
    // Capitals that the English dictionary knows are an acronym, though they may spell a Russian
    // word too (GNU, BIOS); of two letters, they are more often Russian (ПО, ОС, Я).
    if (capitals && letters >= 3 && englishWord(core))
        return {TokenChoice::Kind::Keep, KeepReason::Acronym};
    if (core.contains(u'-') && hyphenatedName(core))
        return {TokenChoice::Kind::Keep, KeepReason::Name};
    const bool capital = isLatin(core[0]) && core[0].isUpper();
    if (russianKnown) {
        // Inside a sentence, after a token kept as written or in brackets, a capital on a common
        // English word whose Russian reading is a common noun (Debian General, (Extra)): Russian
        // writes no capital there, so it is the English word. After a Russian word it is a
        // Russian name (hochet Bog, nastupaj Fortune); names that en_US knows with their capital
        // only (Ivan, Vera) stay Russian.
        if (capital && upper == 1 && letters >= 3 && !context.sentenceStart &&
            (context.keptBefore || token.startsWith(u'('))) {
            const TokenCore r = coreOf(reading);
            // The Russian test first: its stems turn most names away without a lock.
            if (m_russian->check(reading.sliced(r.from, r.to - r.from).toString().toLower()) &&
                englishWord(core.toString().toLower()))
                return {TokenChoice::Kind::Keep, KeepReason::English};
        }
        return {TokenChoice::Kind::Russian};
    }
    if (englishWord(core))
        return {TokenChoice::Kind::Keep, KeepReason::English};
    if (!layoutFirst && layoutKnown())
        return {TokenChoice::Kind::Layout};
    if (capitals)
        return {TokenChoice::Kind::Keep, KeepReason::Acronym};
    if (digits)
        return {TokenChoice::Kind::Keep, KeepReason::Digits};
    // No dictionary knows it: its letters decide.
    if (byLayout.isNull())
        byLayout = layout::fromUsLayout(token);
    const int layoutScore = russianPlausibility(byLayout);
    const int readingScore = russianPlausibility(reading);
    if (layoutScore >= LayoutFloor && layoutScore > readingScore + (layoutFirst ? 0 : LayoutMargin))
        return {TokenChoice::Kind::Layout};
    if (apostropheLetter(core))
        return {TokenChoice::Kind::Russian};
    // Russian words hold a vowel (the one-letter prepositions are in the dictionary).
    if ((letters >= 2 && vowels == 0) || inside)
        return {TokenChoice::Kind::Keep, KeepReason::Name};
    const int bias = capital && !context.sentenceStart ? CapitalBias : 0;
    if (2 * latinOdds(core) + readingScore < KeepLine + bias)
        return {TokenChoice::Kind::Keep, KeepReason::Name};
    return {TokenChoice::Kind::Russian};
}

bool TokenSorter::hyphenatedName(QStringView core) {
    int words = 0, least = 0;
    for (QStringView word : core.split(u'-')) {
        if (word.isEmpty() || !isLatin(word[0]) || !word[0].isUpper())
            return false;
        least = std::min(least, latinOdds(word));
        ++words;
    }
    return words >= 2 && least < NameWordOdds;
}

bool TokenSorter::layoutAfter(const TokenChoice& choice, bool layoutBefore) {
    switch (choice.kind) {
    case TokenChoice::Kind::Layout:
        return true;
    case TokenChoice::Kind::Russian:
        return false;
    case TokenChoice::Kind::Keep:
        break;
    }
    return layoutBefore;
}

} // namespace dictionary
