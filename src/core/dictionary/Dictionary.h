#pragma once

#include "engine/StandardTable.h"

#include <memory>
#include <mutex>

namespace dictionary {

class Speller;
class WordReader;

/// The dictionary a program opens once: its speller and the reader of the table last asked for,
/// kept with the words it has read while the table stays the same. Thread-safe.
class Dictionary {
public:
    /// The installed Russian dictionary (Speller::open()); null when none is installed.
    static std::shared_ptr<Dictionary> openInstalled();

    explicit Dictionary(std::shared_ptr<const Speller> speller);

    /// A reader of words by `table`: the same one as long as the table is the same.
    std::shared_ptr<const WordReader> reader(const engine::StandardTable& table);

    const Speller& speller() const { return *m_speller; }

private:
    std::shared_ptr<const Speller> m_speller;
    std::mutex m_mutex;
    engine::StandardTable m_table;
    std::shared_ptr<const WordReader> m_reader;
};

} // namespace dictionary
