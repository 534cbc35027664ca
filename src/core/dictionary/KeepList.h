#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace dictionary {

/// The user's own words to keep as written in the dictionary-guided conversion: a plain text
/// file in UTF-8, one word a line (blank lines and lines starting with # are passed over).
/// A word matches in any letter case. Immutable once read: a change makes a new list.
class KeepList {
public:
    /// The file the window and the console program read when no other is named: "keep.txt" in
    /// the per-user data folder (not created here).
    static QString standardPath();

    KeepList() = default;
    explicit KeepList(const QStringList& words);

    /// Reads `path`; a missing file is an empty list. Returns null with `error` set when the
    /// file is there but cannot be read, is no regular file or is larger than 16 MiB.
    static std::shared_ptr<const KeepList> read(const QString& path, QString* error = nullptr);

    /// Adds `word` to the end of the file at `path`, creating it and its folder when missing;
    /// false with `error` set when it cannot be written (the file is then as it was).
    static bool append(const QString& path, const QString& word, QString* error = nullptr);

    /// This list and `word`.
    std::shared_ptr<const KeepList> with(const QString& word) const;

    bool contains(QStringView word) const;
    bool isEmpty() const { return m_words.isEmpty(); }
    qsizetype size() const { return m_words.size(); }

private:
    QSet<QString> m_words; // case folded
};

} // namespace dictionary
