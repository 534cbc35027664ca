#include "engine/Alphabet.h"

#include <QChar>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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

/// The inverse of the lower-case mapping. Most units are the lower case of themselves alone;
/// only the few that others lower to keep a list (in unit order), so little memory is touched.
struct LoweringSets {
    LoweringSets() {
        const char16_t* lower = lowerTable();
        std::vector<std::pair<char16_t, char16_t>> moved; // (lower case, unit) where they differ
        for (size_t c = 0; c < UnitCount; ++c)
            if (lower[c] != c)
                moved.emplace_back(lower[c], char16_t(c));
        std::sort(moved.begin(), moved.end());
        for (size_t i = 0; i < moved.size();) {
            const char16_t l = moved[i].first;
            heads.push_back(l);
            starts.push_back(std::uint32_t(units.size()));
            bool selfAdded = lower[l] != l;
            for (; i < moved.size() && moved[i].first == l; ++i) {
                if (!selfAdded && l < moved[i].second) {
                    units.push_back(l);
                    selfAdded = true;
                }
                units.push_back(moved[i].second);
            }
            if (!selfAdded)
                units.push_back(l);
        }
        starts.push_back(std::uint32_t(units.size()));
    }
    std::span<const char16_t> of(char16_t l) const {
        const auto at = std::lower_bound(heads.begin(), heads.end(), l);
        if (at != heads.end() && *at == l) {
            const size_t k = size_t(at - heads.begin());
            return {units.data() + starts[k], units.data() + starts[k + 1]};
        }
        if (lowerTable()[l] != l)
            return {};
        return {identityUnits().data() + l, 1};
    }
    /// Every unit at its own index: the list of a unit that only it lowers to.
    static const std::array<char16_t, UnitCount>& identityUnits() {
        static constexpr std::array<char16_t, UnitCount> identity = [] {
            std::array<char16_t, UnitCount> a{};
            for (size_t c = 0; c < UnitCount; ++c)
                a[c] = char16_t(c);
            return a;
        }();
        return identity;
    }
    std::vector<char16_t> heads;       // the lower cases that other units lower to, in order
    std::vector<std::uint32_t> starts; // where each one's list begins in `units`, and the end
    std::vector<char16_t> units;
};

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

std::span<const char16_t> unitsLoweringTo(char16_t lower) {
    static const LoweringSets sets;
    return sets.of(lower);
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
