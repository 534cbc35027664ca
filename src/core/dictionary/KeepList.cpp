/*
 * Holds a set of case-folded words that read() fills from a text file. append() changes only the
 * file and with() only makes a new set in memory, so a word that is to count at once and also last
 * needs both. Failures come back as null or false, with a text when the caller passes a place for
 * it.
 */
#include "dictionary/KeepList.h"

#include "base/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace dictionary {

namespace {

QString folded(QStringView word) {
    return word.toString().toCaseFolded();
}

} // namespace

QString KeepList::standardPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("keep.txt"));
}

KeepList::KeepList(const QStringList& words) {
    for (const QString& w : words) {
        const QString t = w.trimmed();
        if (!t.isEmpty() && !t.startsWith(u'#'))
            m_words.insert(folded(t));
    }
}

std::shared_ptr<const KeepList> KeepList::read(const QString& path, QString* error) {
    const QFileInfo info(path);
    // A symbolic link to nothing does not "exist" for QFileInfo; it is no missing file and goes on
    // to the error below.
    if (!info.exists() && !info.isSymLink())
        return std::make_shared<const KeepList>();
    QFile file(path);
    // Only a regular file: a device or a pipe may never end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = info.isDir()     ? QStringLiteral("a folder, not a file")
                     : !info.isFile() ? QStringLiteral("not a regular file")
                                      : base::inUserLanguage(file.errorString());
        return nullptr;
    }
    // A word list is a small file; one much larger is no word list.
    constexpr qint64 MaxBytes = 16 * 1024 * 1024;
    // One byte past the limit: a file of exactly 16 MiB passes, and a longer one is told without
    // reading it all.
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (bytes.size() > MaxBytes) {
        if (error)
            *error = QStringLiteral("larger than 16 MiB: not a list of words");
        return nullptr;
    }
    const QString text = QString::fromUtf8(bytes);
    // A failed read also gives a short or empty array, so only the error state tells it from the
    // end of the file.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = base::inUserLanguage(file.errorString());
        return nullptr;
    }
    // Splitting at \n is enough, as the constructor trims each line and so drops the \r of Windows
    // line ends.
    return std::make_shared<const KeepList>(text.split(u'\n'));
}

bool KeepList::append(const QString& path, const QString& word, QString* error) {
    const QString w = word.trimmed();
    if (w.isEmpty() || w.contains(u'\n') || w.contains(u'\r')) {
        if (error)
            *error = QStringLiteral("not one word");
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A file whose last line has no line break gets one first, so that the word is a line.
    bool needsBreak = false;
    if (file.open(QIODevice::ReadOnly)) {
        if (file.size() > 0 && file.seek(file.size() - 1))
            needsBreak = file.read(1) != "\n";
        file.close();
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = base::inUserLanguage(file.errorString());
        return false;
    }
    const qint64 before = file.size();
    // After a file ending in "foo" with no line break, the word "bar" is written as "\nbar\n".
    const QByteArray line = (needsBreak ? QByteArray("\n") : QByteArray()) + w.toUtf8() + '\n';
    if (file.write(line) != line.size() || !file.flush()) {
        if (error)
            *error = base::inUserLanguage(file.errorString());
        // Cuts off a partly written line. The error text is taken first, since resize() may reset
        // it.
        file.resize(before);
        return false;
    }
    return true;
}

std::shared_ptr<const KeepList> KeepList::with(const QString& word) const {
    // A copy, so holders of this list see no change.
    auto list = std::make_shared<KeepList>(*this);
    if (!word.trimmed().isEmpty())
        list->m_words.insert(folded(word.trimmed()));
    return list;
}

bool KeepList::contains(QStringView word) const {
    return !m_words.isEmpty() && m_words.contains(folded(word));
}

} // namespace dictionary
