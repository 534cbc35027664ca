#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <memory>
#include <mutex>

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
    /// most words hunspell rejects are told without asking it (mayBeWord()), so that threads
    /// wait little for each other at the one dictionary.
    bool check(QStringView word) const;

    /// False only for a word the dictionary rejects in any letter case (`lowerWord` in lower
    /// case): a test of a small part of the cost of check(), without a lock.
    bool mayBeWord(QStringView lowerWord) const;

    /// The .dic file it was loaded from.
    const QString& dicPath() const { return m_dicPath; }

private:
    Speller(std::unique_ptr<Hunspell> hunspell, std::unique_ptr<const WordForms> forms, QString dicPath);
    std::unique_ptr<Hunspell> m_hunspell;
    std::unique_ptr<const WordForms> m_forms; ///< null when the dictionary's rules are beyond it
    QString m_dicPath;
    mutable std::mutex m_mutex; // hunspell keeps working buffers in the object
    struct Shard {
        std::mutex mutex;
        QHash<QString, bool> words;
    };
    static constexpr int ShardCount = 16;
    mutable std::array<Shard, ShardCount> m_checked;
};

} // namespace dictionary
