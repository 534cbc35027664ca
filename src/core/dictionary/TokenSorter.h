#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <string_view>

namespace dictionary {

class KeepList;
class Speller;

/// Whether `c` is one of `set`: for the few signs a test looks for, without a call into Qt.
inline bool among(QChar c, std::u16string_view set) {
    return set.find(c.unicode()) != std::u16string_view::npos;
}

/// Why a token of a text is kept as written.
enum class KeepReason : quint8 {
    KeepList, ///< the user's list of words to keep
    Address,  ///< a web address, a www. or a site name
    Email,    ///< an e-mail address
    Path,     ///< a path of Windows or Unix
    FileName, ///< a file name with its extension
    Option,   ///< a command-line option
    Digits,   ///< a version, a model or another token with digits that is no chat spelling
    Keys,     ///< a key combination
    Roman,    ///< a Roman numeral
    Acronym,  ///< capitals with no Russian reading
    Name,     ///< a name with no Russian reading, by its letters or its capitals
    English,  ///< an English word
};

/// What the dictionary-guided conversion makes of one whitespace-delimited token.
struct TokenChoice {
    enum class Kind : quint8 {
        Russian, ///< Russian in Latin letters: its words are read as the reader reads them
        Layout,  ///< Russian typed with the US keyboard layout on: converted key by key
        Keep,    ///< kept as written
    };
    Kind kind = Kind::Russian;
    KeepReason reason = KeepReason::KeepList; ///< with Keep
};

/// Where a token's core lies in it: the token without the punctuation around it (brackets,
/// quotes, and . , ; : ! ? at its end).
struct TokenCore {
    qsizetype from = 0;
    qsizetype to = 0;
};
TokenCore coreOf(QStringView token);

/// Decides, token by token, what the dictionary-guided conversion does: converts Russian written
/// in Latin letters, converts Russian typed on the US layout by the layout, and keeps what is
/// neither (addresses, paths, options, names, English words and the user's own words) as
/// written. Thread-safe; immutable.
///
/// The decision, in order:
///  1. the form alone (byForm): the user's list, then patterns of addresses, e-mail addresses,
///     paths, options, key combinations, file names and digits, then Roman numerals and a
///     capital after a small letter;
///  2. the words (byWords), once the reader has read them: where the token holds the layout's
///     letter signs or follows one typed on the wrong layout, the layout's reading first when
///     the Russian dictionary knows it; a letter alone is Russian (or a preposition on the wrong
///     layout), and so are a number with a Russian ending (25-j) and two letters that the reader
///     makes a Russian word of one letter (zh); capitals the English dictionary knows are an
///     acronym, and a hyphenated name with a capital in each word one when its letters favour
///     English; a token all of whose words the Russian dictionary knows is Russian, but for a
///     capital inside a sentence, after a token kept as written or in brackets, on a word the
///     English dictionary knows in lower case (English); then one the English dictionary knows is
///     English, one whose layout reading the Russian dictionary knows is on the wrong layout,
///     capitals are an acronym and digits are kept; a token no dictionary knows goes by its
///     letters (a ' inside it before no English ending is a letter of Russian): the letter pairs
///     of Russian in Latin letters against English (LatinLetters.inc), and those of Russian in
///     Cyrillic for its layout and table readings.
class TokenSorter {
public:
    /// `english` and `keep` may be null (no English dictionary installed, no list).
    TokenSorter(std::shared_ptr<const Speller> russian, std::shared_ptr<const Speller> english,
                std::shared_ptr<const KeepList> keep);
    ~TokenSorter();

    /// Step 1, on a token's core: the reason to keep it as written, if its form gives one.
    std::optional<KeepReason> byForm(QStringView core) const;

    /// What came before a token, for step 2.
    struct Context {
        bool sentenceStart = true; ///< the token opens a line or follows . ! or ?
        bool layoutBefore = false; ///< the last token told apart was typed on the wrong layout
        bool keptBefore = false;   ///< the token before was kept as written
    };
    /// Step 2: `token` whole, its `core`, whether the reader read every word of the token as a
    /// Russian word (`russianKnown`), and `reading`, what the reader made of the token.
    TokenChoice byWords(QStringView token, QStringView core, bool russianKnown, QStringView reading,
                        const Context& context) const;

    /// Whether a token decided as `choice` tells the next ones that the text goes on in the
    /// wrong layout (Context::layoutBefore), given what it was before.
    static bool layoutAfter(const TokenChoice& choice, bool layoutBefore);

    /// Whether the Russian dictionary knows every Cyrillic word of `text`, and one of them has
    /// at least `longest` letters.
    bool russianWords(QStringView text, qsizetype longest = 1) const;

private:
    /// Words joined by hyphens, each with a capital, one of whose letters favour English
    /// (Wi-Fi).
    static bool hyphenatedName(QStringView core);
    bool englishWord(QStringView core) const;

    std::shared_ptr<const Speller> m_russian;
    std::shared_ptr<const Speller> m_english;
    std::shared_ptr<const KeepList> m_keep;
};

} // namespace dictionary
