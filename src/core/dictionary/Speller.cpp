#include "dictionary/Speller.h"

#include "dictionary/BriefLock.h"
#include "dictionary/WordForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

#include <future>

namespace dictionary {

namespace {

const QString DictionaryName = QStringLiteral("ru_RU");

} // namespace

QStringList Speller::standardFolders() {
    const QByteArray fromEnvironment = qgetenv("DICPATH");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    QStringList folders = {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/local/share/hunspell"),
                           QStringLiteral("/usr/share/myspell"), QStringLiteral("/usr/share/myspell/dicts")};
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/hunspell");
    return folders;
}

std::shared_ptr<Speller> Speller::open(const QStringList& folders) {
    return openLanguage(DictionaryName, folders);
}

std::shared_ptr<Speller> Speller::openLanguage(const QString& language, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString aff = QDir(folder).filePath(language + QStringLiteral(".aff"));
        const QString dic = QDir(folder).filePath(language + QStringLiteral(".dic"));
        if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
            continue;
        // Read beside hunspell's own loading, which takes longer.
        auto forms = std::async(std::launch::async, [&] { return WordForms::load(aff, dic); });
        auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                   QFile::encodeName(dic).constData());
        // A dictionary in another encoding than UTF-8 would need every word recoded; Debian's is UTF-8.
        if (QByteArray(hunspell->get_dict_encoding().c_str()).compare("UTF-8", Qt::CaseInsensitive) != 0)
            continue;
        return std::shared_ptr<Speller>(new Speller(std::move(hunspell), forms.get(), dic));
    }
    return nullptr;
}

Speller::Speller(std::unique_ptr<Hunspell> hunspell, std::unique_ptr<const WordForms> forms, QString dicPath)
    : m_hunspell(std::move(hunspell)), m_forms(std::move(forms)), m_dicPath(std::move(dicPath)) {}

Speller::~Speller() = default;

bool Speller::check(QStringView word) const {
    if (!mayBeWord(word.toString().toLower()))
        return false;
    Shard& shard = m_checked[qHash(word) % ShardCount];
    {
        const auto lock = lockBriefly(shard.mutex);
        if (const auto it = shard.words.constFind(word.toString()); it != shard.words.constEnd())
            return *it;
    }
    bool valid;
    {
        const auto lock = lockBriefly(m_mutex);
        valid = m_hunspell->spell(word.toUtf8().toStdString());
    }
    const auto lock = lockBriefly(shard.mutex);
    // Bounded: about 2 MiB for all shards.
    if (shard.words.size() >= 2048)
        shard.words.clear();
    shard.words.insert(word.toString(), valid);
    return valid;
}

bool Speller::mayBeWord(QStringView lowerWord) const {
    return !m_forms || m_forms->mayBeWord(lowerWord);
}

} // namespace dictionary
