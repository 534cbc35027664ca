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
///     paths, options, key combinations, file names, digits, Roman numerals and capitals inside
///     a word;
///  2. the words (byWords), once the reader has read them: a token all of whose words the
///     Russian dictionary knows is Russian, unless it holds the layout's letter signs or the text
///     before it was typed on the wrong layout, and the layout's reading is Russian too; a token
///     the Russian dictionary does not know is read by the layout when that is a Russian word,
///     kept when the English dictionary knows it, or when it is in capitals; otherwise its
///     letters decide: the letter pairs of Russian in Latin letters against English
///     (LatinLetters.inc), and those of Russian in Cyrillic for its layout and table readings.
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
    };
    /// Step 2: `token` whole, its `core`, whether the reader read every word of the core as a
    /// Russian word (`russianKnown`), and `reading`, what the reader made of the core.
    TokenChoice byWords(QStringView token, QStringView core, bool russianKnown, QStringView reading,
                        const Context& context) const;

    /// Whether a token decided as `choice` tells the next ones that the text goes on in the
    /// wrong layout (Context::layoutBefore), given what it was before.
    static bool layoutAfter(const TokenChoice& choice, bool layoutBefore);

    /// Whether the Russian dictionary knows every Cyrillic word of `text`, and one of them has
    /// at least `longest` letters.
    bool russianWords(QStringView text, qsizetype longest = 1) const;

private:
    /// A word of parts joined by hyphens, each with a capital, one of whose letters favour English
    /// (Wi-Fi).
    static bool hyphenatedName(QStringView core);
    bool englishWord(QStringView core) const;

    std::shared_ptr<const Speller> m_russian;
    std::shared_ptr<const Speller> m_english;
    std::shared_ptr<const KeepList> m_keep;
};

} // namespace dictionary
