#pragma once

#include "dictionary/SchemeEstimate.h"
#include "dictionary/Ways.h"
#include "engine/StandardTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace dictionary {

class Speller;

inline bool isLatinLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

/// Units a word of the dictionary-guided conversion is made of: Latin letters, the signs that
/// stand for letters inside words (' ` " *), and the digits 3, 4 and 6 of chat spelling.
inline bool isWordUnit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'' || c == u'`' || c == u'"' ||
           c == u'*' || c == u'3' || c == u'4' || c == u'6';
}
/// The units a word may start with: letters and the digits of chat spelling.
inline bool startsWord(char16_t c) {
    return isLatinLetter(c) || c == u'3' || c == u'4' || c == u'6';
}

/// Runs of word units longer than this are not read as words (they are converted by the table).
inline constexpr qsizetype MaxWordUnits = 48;

/// How the dictionary read one word.
struct Reading {
    enum class Kind : quint8 {
        Unknown, ///< no reading is a dictionary word: the table's reading is kept
        Table,   ///< the table's reading is a dictionary word and is kept
        Changed, ///< another reading was chosen
    };
    Kind kind = Kind::Unknown;
    QString chosen;           ///< the word's Cyrillic, with the capitals of the source
    QStringList alternatives; ///< the other valid readings, best first, with the same capitals
    /// The ways that write the chosen reading as the source does (bits: TableWay, then 1 + the
    /// index in commonWays()); all of them when the word tells nothing of its way.
    quint8 ways = 0;
    bool spelledYo = false; ///< the source spells a ё of the chosen reading out (yo, jo)
};

/// Reads Latin words as Russian, guided by a dictionary: builds the word's candidate readings
/// from the user's table and the common ways of writing (Ways.h), keeps the dictionary words
/// among them and picks one. Thread-safe: the workers of a run may share one reader, and with
/// it the words it has already read.
///
/// A candidate's distance from the table: 0 for the table's own reading, 1 for each letter the
/// table gives another way (a shorter entry than the longest that matches, or an entry that loses
/// a tie, such as e for э), 2 for each letter of another way of writing (once for each spelling:
/// the second ts of "assotsiatsii" costs nothing), 3 for each sign put back where a way drops it.
/// In a text of the table's way the nearest valid reading wins, then the more frequent word in the
/// project's word counts (RussianWords.inc), then the likelier letter pairs; the table's reading,
/// when valid, is kept unless another valid reading is a far more frequent word. In a text of
/// another way (WordContext) the valid readings that way writes are weighed by the word before
/// (RussianPairs.inc) or by their counts, a word no dictionary knows is read as that way writes
/// it, and ё is put back where only the ё form is a word in use (RussianYo.inc).
class WordReader {
public:
    WordReader(std::shared_ptr<const Speller> speller, const engine::StandardTable& table);
    ~WordReader();
    WordReader(const WordReader&) = delete;
    WordReader& operator=(const WordReader&) = delete;

    /// `word` (isWordUnit units, at least one letter, at most MaxWordUnits) as it stands in the
    /// source, and `tableReading`, the table's conversion of it.
    Reading read(QStringView word, QStringView tableReading, const WordContext& context = {}) const;

    /// Candidate readings of a lower-case word, nearest to the table first (for tests and for the
    /// report): at most MaxCandidates.
    QStringList candidates(QStringView lowerWord) const;

    static constexpr int MaxCandidates = 32;

    /// One of a word's valid readings.
    struct Option {
        QString out; // lower case
        int count;   // in the word counts
        quint8 ways; // the ways that write it so
    };
    /// A word read, kept by a hash of its text, with its reading in a text of each way.
    struct Entry {
        QString word;
        QString table;                 ///< the table's reading, lower case
        std::vector<Reading> readings; ///< the different ones, most often one
        /// Which of them in each context: by way, then without ё put back and with.
        std::array<quint8, 2 * WayCount> inContext{};
        const Reading& in(const WordContext& context) const;
        std::vector<Option> options; ///< the valid readings, when there are several
    };

private:
    struct Edge;
    struct Candidate;
    std::vector<Candidate> build(QStringView lowerWord) const;
    std::shared_ptr<const Entry> readUncached(QStringView word, QStringView tableReading) const;
    Reading afterPrevious(const Entry& entry, const Reading& reading, QStringView word,
                          const WordContext& context) const;
    Reading inWay(const Reading& reading, const std::vector<Option>& options, const QString& unknown,
                  QStringView word, int way, bool restoreYo) const;

    std::shared_ptr<const Speller> m_speller;
    /// A Latin spelling of one or two letters, by its first unit: the table's entries (cost 1
    /// unless the step picks them), then the common ways' (cost 2).
    struct Alternative {
        QString latin;
        QString out;
        int cost;
        bool fromTable;
        quint8 ways;
    };
    std::array<std::vector<Alternative>, 128> m_alternatives;
    quint8 m_softSignWays = 0; ///< the ways that drop ь
    quint8 m_hardSignWays = 0; ///< the ways that drop ъ

    quint64 m_id; // tells the threads' own caches of words apart by reader
    /// Read often, written once a word: two threads that meet a new word at once both read it.
    struct Shard {
        std::shared_mutex mutex;
        QHash<quint64, std::shared_ptr<const Entry>> words;
    };
    static constexpr int ShardCount = 16;
    mutable std::array<Shard, ShardCount> m_cache;
};

} // namespace dictionary
