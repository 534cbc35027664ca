/*
 * Reads US keys as Russian ones through a table of 128 entries, built at compile time from two
 * strings that pair keys by position. russianKey() looks a unit up, fromUsLayout() does so for a
 * whole text, and hasLetterSigns() uses it to judge what follows a sign.
 */
#include "dictionary/KeyboardLayout.h"

#include <array>

namespace dictionary::layout {

namespace {

constexpr std::array<char16_t, 128> keys() {
    // Entries not filled below stay 0, which means the key has no counterpart.
    std::array<char16_t, 128> k{};
    constexpr char16_t us[] = u"`qwertyuiop[]asdfghjkl;'zxcvbnm,./~QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?@#$^&|";
    constexpr char16_t ru[] = u"ёйцукенгшщзхъфывапролджэячсмитьбю.ЁЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ,\"№;:?/";
    static_assert(std::size(us) == std::size(ru));
    for (size_t i = 0; i + 1 < std::size(us); ++i)
        k[us[i]] = ru[i];
    return k;
}

constexpr std::array<char16_t, 128> Keys = keys();

// The keys of Russian letters that are signs on the US layout, and not the signs of Russian in
// Latin letters (' ` ").
bool isSignKey(char16_t c) {
    switch (c) {
    case u'[':
    case u']':
    case u';':
    case u',':
    case u'.':
    case u'<':
    case u'>':
    case u'{':
    case u'}':
    case u':':
        return true;
    default:
        return false;
    }
}

bool isLetterKey(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

char16_t russianKey(char16_t c) {
    return c < 128 ? Keys[c] : 0;
}

QString fromUsLayout(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t r = russianKey(c);
        out[i] = r ? QChar(r) : QChar(c);
    }
    return out;
}

bool hasLetterSigns(QStringView text) {
    // Starts at the second unit and stops before the last, so a full stop ending a word does not
    // count. In "k.,jdm" (любовь) the first sign already matches: k is a letter key and the comma
    // after it gives б.
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isSignKey(c) && isLetterKey(text[i - 1].unicode()) &&
            (isLetterKey(text[i + 1].unicode()) || russianKey(text[i + 1].unicode()) > 0x400))
            return true;
    }
    return false;
}

} // namespace dictionary::layout
