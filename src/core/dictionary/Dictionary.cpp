#include "dictionary/Dictionary.h"

#include "dictionary/KeepList.h"
#include "dictionary/Speller.h"
#include "dictionary/TokenSorter.h"
#include "dictionary/WordReader.h"

namespace dictionary {

std::shared_ptr<Dictionary> Dictionary::openInstalled() {
    std::shared_ptr<Speller> speller = Speller::open();
    if (!speller)
        return nullptr;
    // One after the other: hunspell sets up its shared tables of UTF-8 unguarded, so two
    // dictionaries loaded at once may both make them (and leak one).
    return std::make_shared<Dictionary>(std::move(speller), Speller::openLanguage(QStringLiteral("en_US")));
}

Dictionary::Dictionary(std::shared_ptr<const Speller> speller, std::shared_ptr<const Speller> english,
                       std::shared_ptr<const KeepList> keep)
    : m_speller(std::move(speller)), m_english(std::move(english)), m_keep(std::move(keep)) {}

std::shared_ptr<const TokenSorter> Dictionary::tokens() {
    std::lock_guard lock(m_mutex);
    if (!m_tokens)
        m_tokens = std::make_shared<TokenSorter>(m_speller, m_english, m_keep);
    return m_tokens;
}

void Dictionary::setKeepList(std::shared_ptr<const KeepList> keep) {
    std::lock_guard lock(m_mutex);
    m_keep = std::move(keep);
    m_tokens.reset();
}

std::shared_ptr<const KeepList> Dictionary::keepList() {
    std::lock_guard lock(m_mutex);
    return m_keep;
}

std::shared_ptr<const WordReader> Dictionary::reader(const engine::StandardTable& table) {
    std::lock_guard lock(m_mutex);
    if (!m_reader || m_table != table) {
        m_reader = std::make_shared<WordReader>(m_speller, table);
        m_table = table;
    }
    return m_reader;
}

} // namespace dictionary
