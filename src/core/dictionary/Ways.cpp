#include "dictionary/Ways.h"

#include <array>

namespace dictionary {

namespace {

// ICAO Doc 9303 (Machine Readable Travel Documents, Part 3, the transliteration of Cyrillic), the
// spelling of Russian passports since 2013: ё and э as e, й as i, х kh, ц ts, щ shch, ъ ie,
// ю iu, я ia; ь is dropped.
constexpr Spelling Passport[] = {
    {u"a", u"а"},  {u"b", u"б"},  {u"v", u"в"},  {u"g", u"г"},  {u"d", u"д"},  {u"e", u"е"},    {u"e", u"ё"},
    {u"zh", u"ж"}, {u"z", u"з"},  {u"i", u"и"},  {u"i", u"й"},  {u"k", u"к"},  {u"l", u"л"},    {u"m", u"м"},
    {u"n", u"н"},  {u"o", u"о"},  {u"p", u"п"},  {u"r", u"р"},  {u"s", u"с"},  {u"t", u"т"},    {u"u", u"у"},
    {u"f", u"ф"},  {u"kh", u"х"}, {u"ts", u"ц"}, {u"ch", u"ч"}, {u"sh", u"ш"}, {u"shch", u"щ"}, {u"ie", u"ъ"},
    {u"y", u"ы"},  {u"e", u"э"},  {u"iu", u"ю"}, {u"ia", u"я"},
};

// The common e-mail and SMS "translit", close to GOST 7.79-2000 system B as people write it
// from memory: y for ы and й, ya yu yo, ' for ь and " for ъ, kh or h for х, ts or c for ц.
constexpr Spelling Translit[] = {
    {u"zh", u"ж"}, {u"kh", u"х"}, {u"h", u"х"},   {u"ts", u"ц"},   {u"c", u"ц"}, {u"tc", u"ц"},
    {u"ch", u"ч"}, {u"sh", u"ш"}, {u"sch", u"щ"}, {u"shch", u"щ"}, {u"y", u"ы"}, {u"y", u"й"},
    {u"j", u"й"},  {u"'", u"ь"},  {u"\"", u"ъ"},  {u"'", u"ъ"},    {u"e", u"э"}, {u"yu", u"ю"},
    {u"ya", u"я"}, {u"yo", u"ё"}, {u"ye", u"е"},  {u"x", u"кс"},   {u"i", u"й"},
};

// BGN/PCGN 1947 romanization of Russian (US Board on Geographic Names and the UK Permanent
// Committee on Geographical Names), as typed without its diacritics: ye for е at the start of a
// word and after vowels, yo for ё, y for й and ы, " for ъ, ' for ь.
constexpr Spelling Bgn[] = {
    {u"ye", u"е"}, {u"yo", u"ё"}, {u"e", u"ё"},  {u"zh", u"ж"},   {u"y", u"й"},  {u"kh", u"х"},
    {u"ts", u"ц"}, {u"ch", u"ч"}, {u"sh", u"ш"}, {u"shch", u"щ"}, {u"\"", u"ъ"}, {u"y", u"ы"},
    {u"'", u"ь"},  {u"e", u"э"},  {u"yu", u"ю"}, {u"ya", u"я"},
};

// Chat spelling (the "volapuk" of chats and forums): digits and signs for their look, 4 for ч,
// 6 or w for ш (w for щ too), * for ж, 3 for з, x for х; soft and hard signs mostly dropped.
constexpr Spelling Chat[] = {
    {u"4", u"ч"},  {u"ch", u"ч"}, {u"6", u"ш"},  {u"w", u"ш"},  {u"sh", u"ш"},  {u"w'", u"щ"},
    {u"6'", u"щ"}, {u"w", u"щ"},  {u"*", u"ж"},  {u"3", u"з"},  {u"sch", u"щ"}, {u"x", u"х"},
    {u"h", u"х"},  {u"c", u"ц"},  {u"ts", u"ц"}, {u"zh", u"ж"}, {u"j", u"ж"},   {u"y", u"ы"},
    {u"i", u"ы"},  {u"ya", u"я"}, {u"ja", u"я"}, {u"yu", u"ю"}, {u"ju", u"ю"},  {u"yo", u"ё"},
    {u"jo", u"ё"}, {u"j", u"й"},  {u"y", u"й"},  {u"i", u"й"},  {u"e", u"э"},   {u"'", u"ь"},
};

constexpr std::array<Way, WayCount - 1> Ways = {{
    {"passport (ICAO 9303)", Passport, true, false},
    {"translit", Translit, false, false},
    {"BGN/PCGN", Bgn, false, false},
    {"chat", Chat, true, true},
}};

constexpr Spelling Common[] = {
    {u"a", u"а"}, {u"b", u"б"}, {u"v", u"в"}, {u"g", u"г"}, {u"d", u"д"}, {u"e", u"е"}, {u"z", u"з"},
    {u"i", u"и"}, {u"k", u"к"}, {u"l", u"л"}, {u"m", u"м"}, {u"n", u"н"}, {u"o", u"о"}, {u"p", u"п"},
    {u"r", u"р"}, {u"s", u"с"}, {u"t", u"т"}, {u"u", u"у"}, {u"f", u"ф"},
};

} // namespace

std::span<const Way> commonWays() {
    return Ways;
}

std::span<const Spelling> commonLetters() {
    return Common;
}

} // namespace dictionary
