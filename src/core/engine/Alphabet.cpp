#include "engine/Alphabet.h"

#include <QChar>

#include <memory>

namespace engine {

namespace {

/// Blocks of the BMP whose characters have no case (ideographs, Hangul syllables, surrogates,
/// private use): two thirds of the range, not asked of QChar one by one. Unicode never gives
/// such characters a case mapping; the alphabet test compares every unit with QChar.
bool withoutCase(char32_t c) {
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xF8FF);
}

// Both mappings over the whole UTF-16 range, built once: the run maps every unit of a text
// and a plain array lookup is much cheaper than QChar's property tables.
struct CaseTables {
    std::unique_ptr<char16_t[]> lower{new char16_t[0x10000]};
    std::unique_ptr<char16_t[]> upper{new char16_t[0x10000]};
    CaseTables() {
        for (char32_t c = 0; c < 0x10000; ++c) {
            const auto unit = static_cast<char16_t>(c);
            if (withoutCase(c)) {
                lower[c] = unit;
                upper[c] = unit;
                continue;
            }
            const char32_t l = QChar::toLower(c);
            const char32_t u = QChar::toUpper(c);
            lower[c] = l < 0x10000 ? static_cast<char16_t>(l) : unit;
            upper[c] = u < 0x10000 ? static_cast<char16_t>(u) : unit;
        }
    }
};

const CaseTables& caseTables() {
    static const CaseTables tables;
    return tables;
}

} // namespace

QString GetLetter(int index) {
    if (index < 0 || index >= LetterCount)
        return QString();
    return QString(QChar(Letters[static_cast<size_t>(index)]));
}

int LetterIndex(char16_t c) {
    for (int i = 0; i < LetterCount; ++i)
        if (Letters[static_cast<size_t>(i)] == c)
            return i;
    return -1;
}

const char16_t* lowerTable() {
    return caseTables().lower.get();
}

const char16_t* upperTable() {
    return caseTables().upper.get();
}

char16_t lowerUnit(char16_t c) {
    return caseTables().lower[c];
}

char16_t upperUnit(char16_t c) {
    return caseTables().upper[c];
}

QString upperSimple(QStringView s) {
    QString out(s.size(), Qt::Uninitialized);
    const char16_t* table = caseTables().upper.get();
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = QChar(table[s[i].unicode()]);
    return out;
}

QString lowerSimple(QStringView s) {
    QString out(s.size(), Qt::Uninitialized);
    const char16_t* table = caseTables().lower.get();
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = QChar(table[s[i].unicode()]);
    return out;
}

} // namespace engine
