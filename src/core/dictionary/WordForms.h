#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace dictionary {

/// What a hunspell dictionary can accept, kept as little as a test needs: the hashes of its
/// stems (lower case) and its suffix rules' strip and append strings, without their flags and
/// conditions. mayBeWord() is false only for a word hunspell rejects, and costs a small part of
/// hunspell's own check, most of which goes to words it rejects.
class WordForms {
public:
    /// Reads `aff` and `dic` (UTF-8). Null when a file cannot be read, or when the affix file uses
    /// what the test does not model (prefixes, compounds, continuation classes, input conversion,
    /// ignored characters, break points): every word then goes to hunspell.
    static std::unique_ptr<const WordForms> load(const QString& aff, const QString& dic);

    /// `lowerWord` in lower case. False when no stem with any suffix rule, nor any stem alone,
    /// makes it in any letter case.
    bool mayBeWord(QStringView lowerWord) const;

private:
    WordForms() = default;
    bool hasStem(quint64 hash) const;

    std::vector<quint32> m_stems; ///< open addressing by (folded) hash, 0 for a free slot
    /// What a rule takes off the stem, as its hash and the shift of its length (WordForms.cpp).
    struct Strip {
        quint64 hash;
        quint64 shift;
    };
    struct Suffix {
        QString append;
        std::vector<Strip> strips; ///< what the rules with this append take off the stem
    };
    std::vector<Suffix> m_suffixes;
    /// m_suffixes by the hash of the append (hashed as a word's last units are), sorted.
    std::vector<std::pair<quint64, int>> m_byHash;
    /// A bit for each append, by the low bits of its folded hash: most of a word's endings are
    /// told to be no append by one bit, without the search.
    std::array<quint64, 1024> m_appendBits{};
    /// The word of m_appendBits and the bit in it that stand for a hash.
    static std::pair<size_t, quint64> appendBit(quint64 hash) {
        const quint64 folded = hash ^ (hash >> 32);
        return {size_t((folded >> 6) & 1023), quint64(1) << (folded & 63)};
    }
    qsizetype m_longestAppend = 0;
};

} // namespace dictionary
