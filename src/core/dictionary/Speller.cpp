#include "dictionary/Speller.h"

#include "dictionary/WordForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

#include <algorithm>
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
        return std::shared_ptr<Speller>(new Speller(std::move(hunspell), forms.get(), aff, dic));
    }
    return nullptr;
}

Speller::Speller(std::unique_ptr<Hunspell> hunspell, std::unique_ptr<const WordForms> forms, QString affPath,
                 QString dicPath)
    : m_forms(std::move(forms)), m_affPath(std::move(affPath)), m_dicPath(std::move(dicPath)) {
    m_copy[0].hunspell = std::move(hunspell);
}

Speller::~Speller() {
    const std::lock_guard lock(m_loadingMutex);
    for (std::thread& t : m_loading)
        t.join();
}

bool Speller::check(QStringView word) const {
    const bool lower = std::none_of(word.begin(), word.end(), [](QChar c) { return c.isUpper(); });
    if (!mayBeWord(lower ? word : QStringView(word.toString().toLower())))
        return false;
    const QString key = word.toString();
    Shard& shard = m_checked[qHash(key) % ShardCount];
    {
        const std::lock_guard lock(shard.mutex);
        if (const auto it = shard.words.constFind(key); it != shard.words.constEnd())
            return *it;
    }
    const bool valid = spell(key.toStdString());
    const std::lock_guard lock(shard.mutex);
    // Bounded: about 2 MiB for all shards.
    if (shard.words.size() >= 2048)
        shard.words.clear();
    shard.words.insert(key, valid);
    return valid;
}

bool Speller::spell(const std::string& utf8) const {
    // Threads are told apart by where their own copy starts, spread over the copies there are.
    static std::atomic<unsigned> threads{0};
    thread_local const unsigned thread = threads++;
    const int ready = m_ready.load(std::memory_order_acquire);
    const int own = int(thread % unsigned(ready));
    for (int k = 0; k < ready; ++k) {
        Copy& copy = m_copy[size_t((own + k) % ready)];
        const std::unique_lock lock(copy.mutex, std::try_to_lock);
        if (lock.owns_lock())
            return copy.hunspell->spell(utf8);
    }
    if (++m_waits >= qint64(CopyAfter) * m_copies.load() && m_copies.load() < MostCopies)
        loadCopy();
    Copy& copy = m_copy[size_t(own)];
    const std::lock_guard lock(copy.mutex);
    return copy.hunspell->spell(utf8);
}

void Speller::loadCopy() const {
    const std::lock_guard lock(m_loadingMutex);
    // One copy at a time, so that the copies are published in order.
    const int index = m_copies.load();
    if (index >= MostCopies || m_ready.load() < index || m_waits.load() < qint64(CopyAfter) * index)
        return;
    m_copies.store(index + 1);
    m_loading.emplace_back([this, index] {
        m_copy[size_t(index)].hunspell = std::make_unique<Hunspell>(QFile::encodeName(m_affPath).constData(),
                                                                    QFile::encodeName(m_dicPath).constData());
        m_ready.store(index + 1, std::memory_order_release);
    });
}

bool Speller::mayBeWord(QStringView lowerWord) const {
    return !m_forms || m_forms->mayBeWord(lowerWord);
}

} // namespace dictionary
