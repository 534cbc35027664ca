#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

/// Number of letters of the alphabet, and so of entries of a standard table.
inline constexpr int LetterCount = 33;

/// The lowercase Cyrillic letters by LetterIndex: alphabetical, except that й stands at 31
/// and ё last at 32 (the order in which the standard table has always been stored).
inline constexpr std::array<char16_t, LetterCount> Letters = {
    u'а', u'б', u'в', u'г', u'д', u'е', u'ж', u'з', u'и', u'к', u'л', u'м', u'н', u'о', u'п', u'р', u'с',
    u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш', u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я', u'й', u'ё'};

/// The LetterIndex values in true alphabetical order (а б в г д е ё ж з и й к ... я): the order in
/// which the standard table is written to the settings store and laid out in its editor.
inline constexpr std::array<int, LetterCount> AlphabeticalOrder = {
    0,  1,  2,  3,  4,  5,  32, 6,  7,  8,  31, 9,  10, 11, 12, 13, 14,
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

/// The letter of a LetterIndex as a one-character string; the empty string for any index
/// outside 0..32. GetLetter(9) is "к", GetLetter(31) is "й".
QString GetLetter(int index);

/// The LetterIndex of a lowercase letter, or -1 when the character is none of the 33.
int LetterIndex(char16_t c);

/// The number of UTF-16 units: the length of every table indexed by a unit.
inline constexpr std::size_t UnitCount = 0x10000;

/// The simple case mappings of all 65,536 UTF-16 units, for loops over whole texts: index a
/// table by the unit. Built on first use.
const char16_t* lowerTable();
const char16_t* upperTable();

/// Every unit whose simple lower case is `lower`, `lower` itself included when it maps to
/// itself ("k" gives k, K and the Kelvin sign).
std::span<const char16_t> unitsLoweringTo(char16_t lower);

/// Unicode simple case mapping of one UTF-16 unit. Units without a case mapping, surrogate
/// halves among them, come back unchanged.
char16_t lowerUnit(char16_t c);
char16_t upperUnit(char16_t c);

/// Whether upper-casing the unit leaves it unchanged: an upper-case letter, or a character
/// that has no case. The run upper-cases a step's whole result when its first character is such.
inline bool upperUnchanged(char16_t c) {
    return upperUnit(c) == c;
}

/// Per-unit simple case mapping of a whole string (unlike QString::toUpper, never changes the
/// length: "ß" stays "ß").
QString upperSimple(QStringView s);
QString lowerSimple(QStringView s);

} // namespace engine
