#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Hunspell;

namespace dictionary {

class WordForms;

/// A spelling dictionary (hunspell's ru_RU, or another language's), loaded once and shared: check() may be
/// called from any thread.
class Speller {
public:
    /// The folders a dictionary is looked for in, in order: those of the environment variable
    /// DICPATH (separated by ':' or, on Windows, ';') when it is set, as hunspell's own tools
    /// take it; otherwise the standard places (/usr/share/hunspell, /usr/local/share/hunspell,
    /// /usr/share/myspell, /usr/share/myspell/dicts, and "hunspell" beside the program).
    static QStringList standardFolders();

    /// Opens ru_RU.aff with ru_RU.dic from the first of `folders` that holds both; null when none
    /// does (the dictionary-guided conversion is then unavailable).
    static std::shared_ptr<Speller> open(const QStringList& folders = standardFolders());

    /// The same for the dictionary `language` (the name of its .aff and .dic files: "en_US").
    static std::shared_ptr<Speller> openLanguage(const QString& language,
                                                 const QStringList& folders = standardFolders());

    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    /// Whether the dictionary accepts the word as written (a capital where a proper name needs
    /// one; hunspell accepts a known word in capitals too). The words checked last are kept, and
    /// most words hunspell rejects are told without asking it (mayBeWord()). Threads that ask
    /// at once get copies of the dictionary, up to MostCopies.
    bool check(QStringView word) const;

    /// Copies of hunspell's dictionary the threads may check with at once: each costs its memory
    /// (about 16 MiB for ru_RU) and its loading time (about 0.1 s), so one more is made only when
    /// threads have found all of them busy CopyAfter times for each copy there is. It is loaded
    /// on a thread of its own while the others go on with those there are.
    static constexpr int MostCopies = 4;
    static constexpr int CopyAfter = 256;

    /// False only for a word the dictionary rejects in any letter case (`lowerWord` in lower
    /// case): a test of a small part of the cost of check(), without a lock.
    bool mayBeWord(QStringView lowerWord) const;

    /// The .dic file it was loaded from.
    const QString& dicPath() const { return m_dicPath; }

private:
    Speller(std::unique_ptr<Hunspell> hunspell, std::unique_ptr<const WordForms> forms, QString affPath,
            QString dicPath);
    bool spell(const std::string& utf8) const;
    void loadCopy() const;

    std::unique_ptr<const WordForms> m_forms; ///< null when the dictionary's rules are beyond it
    QString m_affPath;
    QString m_dicPath;
    // Hunspell keeps working buffers in the object: each copy checks for one thread at a time,
    // under its own lock. A thread takes the first copy it finds free, starting from its own,
    // and waits for its own only when all are busy; a copy is published once (m_ready) and kept.
    struct Copy {
        std::mutex mutex;
        std::unique_ptr<Hunspell> hunspell;
    };
    mutable std::array<Copy, MostCopies> m_copy;
    mutable std::atomic<int> m_ready{1};    ///< the copies loaded: m_copy[0] to m_copy[m_ready - 1]
    mutable std::atomic<int> m_copies{1};   ///< those loaded or being loaded
    mutable std::atomic<qint64> m_waits{0}; ///< the checks that found every copy busy
    mutable std::mutex m_loadingMutex;
    mutable std::vector<std::thread> m_loading; ///< the threads that load copies
    struct Shard {
        std::mutex mutex;
        QHash<QString, bool> words;
    };
    static constexpr int ShardCount = 16;
    mutable std::array<Shard, ShardCount> m_checked;
};

} // namespace dictionary
