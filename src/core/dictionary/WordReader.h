#pragma once

#include "engine/StandardTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace dictionary {

class Speller;

/// Units a word of the dictionary-guided conversion is made of: Latin letters, the signs that
/// stand for letters inside words (' ` "), and the digits 4 and 6 of chat spelling.
inline bool isWordUnit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'' || c == u'`' || c == u'"' ||
           c == u'4' || c == u'6';
}
inline bool isLatinLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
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
};

/// Reads Latin words as Russian, guided by a dictionary: builds the word's candidate readings
/// from the user's table and the common ways of writing (Ways.h), keeps the dictionary words
/// among them and picks one. Thread-safe: the workers of a run may share one reader, and with
/// it the words it has already read.
///
/// A candidate's distance from the table: 0 for the table's own reading, 1 for each letter the
/// table gives another way (a shorter entry than the longest that matches, or an entry that loses
/// a tie, such as e for э), 2 for each letter of another way of writing and for each soft sign put
/// back where a way drops it. The nearest valid reading wins, then the more frequent word in the
/// project's word counts (RussianWords.inc), then the likelier letter pairs. The table's reading,
/// when valid, is kept unless another valid reading is a far more frequent word.
class WordReader {
public:
    WordReader(std::shared_ptr<const Speller> speller, const engine::StandardTable& table);
    ~WordReader();
    WordReader(const WordReader&) = delete;
    WordReader& operator=(const WordReader&) = delete;

    /// `word` (isWordUnit units, at least one letter, at most MaxWordUnits) as it stands in the
    /// source, and `tableReading`, the table's conversion of it.
    Reading read(QStringView word, QStringView tableReading) const;

    /// Candidate readings of a lower-case word, nearest to the table first (for tests and for the
    /// report): at most MaxCandidates.
    QStringList candidates(QStringView lowerWord) const;

    static constexpr int MaxCandidates = 32;

    /// A word read, kept by a hash of its text.
    struct Entry {
        QString word;
        Reading reading;
        bool ready = true; ///< false while a thread reads it
    };

private:
    struct Edge;
    struct Candidate;
    std::vector<Candidate> build(QStringView lowerWord) const;
    Reading readUncached(QStringView word, QStringView tableReading) const;

    std::shared_ptr<const Speller> m_speller;
    /// A Latin spelling of one or two letters, by its first unit: the table's entries (cost 1
    /// unless the step picks them), then the common ways' (cost 2).
    struct Alternative {
        QString latin;
        QString out;
        int cost;
        bool fromTable;
    };
    std::array<std::vector<Alternative>, 128> m_alternatives;
    bool m_softSigns = false;

    quint64 m_id; // tells the threads' own caches of words apart by reader
    struct Shard {
        std::mutex mutex;
        std::condition_variable done; ///< a word was read
        QHash<quint64, Entry> words;
    };
    static constexpr int ShardCount = 16;
    mutable std::array<Shard, ShardCount> m_cache;
};

} // namespace dictionary
