#pragma once

#include "engine/StandardTable.h"

#include <memory>
#include <mutex>

namespace dictionary {

class KeepList;
class Speller;
class TokenSorter;
class WordReader;

/// The dictionary a program opens once: its speller and the reader of the table last asked for,
/// kept with the words it has read while the table stays the same. Thread-safe.
class Dictionary {
public:
    /// The installed Russian dictionary (Speller::open()), with the English one (en_US) when it
    /// is installed too; null when no Russian one is installed.
    static std::shared_ptr<Dictionary> openInstalled();

    /// `english` and `keep` may be null.
    explicit Dictionary(std::shared_ptr<const Speller> speller,
                        std::shared_ptr<const Speller> english = nullptr,
                        std::shared_ptr<const KeepList> keep = nullptr);

    /// A reader of words by `table`: the same one as long as the table is the same.
    std::shared_ptr<const WordReader> reader(const engine::StandardTable& table);

    const Speller& speller() const { return *m_speller; }

    /// What decides the kind of each token (Russian in Latin letters, the wrong layout, or kept
    /// as written), with the words to keep as they stand now.
    std::shared_ptr<const TokenSorter> tokens();

    /// The user's words to keep from now on (null: none).
    void setKeepList(std::shared_ptr<const KeepList> keep);
    std::shared_ptr<const KeepList> keepList();

private:
    std::shared_ptr<const Speller> m_speller;
    std::shared_ptr<const Speller> m_english;
    std::mutex m_mutex;
    std::shared_ptr<const KeepList> m_keep;
    std::shared_ptr<const TokenSorter> m_tokens;
    engine::StandardTable m_table;
    std::shared_ptr<const WordReader> m_reader;
};

} // namespace dictionary
