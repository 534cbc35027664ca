#pragma once

#include <span>

namespace dictionary {

/// One Latin spelling of Cyrillic letters: `latin` (lower case) stands for `cyrillic` (one or two
/// lower-case letters).
struct Spelling {
    const char16_t* latin;
    const char16_t* cyrillic;
};

/// A common way of writing Russian in Latin letters besides the user's own table.
struct Way {
    const char* name;
    std::span<const Spelling> spellings;
    /// Whether this way drops the soft sign: then a consonant may be read with a ь after it.
    bool dropsSoftSign;
    /// Whether it drops the hard sign too: a consonant before a vowel may be read with a ъ.
    bool dropsHardSign;
};

/// The letters every way writes alike (a for а, b for б, ...), which the ways' own spellings
/// leave out.
std::span<const Spelling> commonLetters();

/// The ways the dictionary-guided conversion reads words by, besides the user's table:
/// passport (ICAO 9303), the common e-mail translit, BGN/PCGN without diacritics, chat spelling.
std::span<const Way> commonWays();

/// Bit 0 stands for the user's table, bit 1 + k for commonWays()[k].
inline constexpr int TableWay = 0;
inline constexpr int WayCount = 5;

} // namespace dictionary
