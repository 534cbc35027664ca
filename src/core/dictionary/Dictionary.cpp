#include "dictionary/Dictionary.h"

#include "dictionary/Speller.h"
#include "dictionary/WordReader.h"

namespace dictionary {

std::shared_ptr<Dictionary> Dictionary::openInstalled() {
    std::shared_ptr<Speller> speller = Speller::open();
    return speller ? std::make_shared<Dictionary>(std::move(speller)) : nullptr;
}

Dictionary::Dictionary(std::shared_ptr<const Speller> speller) : m_speller(std::move(speller)) {}

std::shared_ptr<const WordReader> Dictionary::reader(const engine::StandardTable& table) {
    std::lock_guard lock(m_mutex);
    if (!m_reader || m_table != table) {
        m_reader = std::make_shared<WordReader>(m_speller, table);
        m_table = table;
    }
    return m_reader;
}

} // namespace dictionary
