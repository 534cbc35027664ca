#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <mutex>

class Hunspell;

namespace dictionary {

/// A Russian spelling dictionary (hunspell's ru_RU), loaded once and shared: check() may be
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

    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    /// Whether the dictionary accepts the word as written (a capital where a proper name needs
    /// one; hunspell accepts a known word in capitals too).
    bool check(QStringView word) const;

    /// Checks under one hold of the dictionary, for the several readings of one word: threads
    /// that take turns at every word rather than at every check wait far less for each other.
    class Batch {
    public:
        explicit Batch(const Speller& speller) : m_speller(speller), m_lock(speller.m_mutex) {}
        bool check(QStringView word) const { return m_speller.spell(word); }

    private:
        const Speller& m_speller;
        std::unique_lock<std::mutex> m_lock;
    };

    /// The .dic file it was loaded from.
    const QString& dicPath() const { return m_dicPath; }

private:
    Speller(std::unique_ptr<Hunspell> hunspell, QString dicPath);
    bool spell(QStringView word) const; // with m_mutex held

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_dicPath;
    mutable std::mutex m_mutex; // hunspell keeps working buffers in the object
};

} // namespace dictionary
