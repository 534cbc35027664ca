#include "dictionary/Speller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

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
    for (const QString& folder : folders) {
        const QString aff = QDir(folder).filePath(DictionaryName + QStringLiteral(".aff"));
        const QString dic = QDir(folder).filePath(DictionaryName + QStringLiteral(".dic"));
        if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
            continue;
        auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                   QFile::encodeName(dic).constData());
        // A dictionary in another encoding than UTF-8 would need every word recoded; Debian's is UTF-8.
        if (QByteArray(hunspell->get_dict_encoding().c_str()).compare("UTF-8", Qt::CaseInsensitive) != 0)
            continue;
        return std::shared_ptr<Speller>(new Speller(std::move(hunspell), dic));
    }
    return nullptr;
}

Speller::Speller(std::unique_ptr<Hunspell> hunspell, QString dicPath)
    : m_hunspell(std::move(hunspell)), m_dicPath(std::move(dicPath)) {}

Speller::~Speller() = default;

bool Speller::check(QStringView word) const {
    return Batch(*this).check(word);
}

bool Speller::spell(QStringView word) const {
    return m_hunspell->spell(word.toUtf8().toStdString());
}

} // namespace dictionary
