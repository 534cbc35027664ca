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

    /// The .dic file it was loaded from.
    const QString& dicPath() const { return m_dicPath; }

private:
    Speller(std::unique_ptr<Hunspell> hunspell, QString dicPath);

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_dicPath;
    mutable std::mutex m_mutex; // hunspell keeps working buffers in the object
};

} // namespace dictionary
