#pragma once

#include "engine/Engine.h"
#include "engine/StandardTable.h"

#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Compiled forms of the tables, built once per run. They answer exactly what the steps of
// engine/Engine.h answer (same letter, same number of characters consumed, same ties), but
// find the answer in a few array lookups instead of scanning the table three times per step.

/// One answer of a compiled matcher for the text at some position.
struct Match {
    /// Index of the matching entry or pair, -1 when nothing matched.
    int index = -1;
    /// The number of characters the step consumes, as its nominal group length: the position
    /// moves on by `nominal` (so past the end of the text near its end). 1 when nothing matched.
    int nominal = 1;
};

/// The standard table compiled for the Latin-to-Cyrillic direction.
class CompiledLatinTable {
public:
    explicit CompiledLatinTable(const StandardTable& table);

    /// The longest table entry equal to the lower-cased characters at text[pos..], with the
    /// groups shortened at the end of the text exactly as TransLR reads them. Does not apply the
    /// w/x/q rule: the caller tests that first.
    Match find(const char16_t* text, qsizetype length, qsizetype pos) const;

private:
    int lookupMulti(std::uint64_t key) const;
    static std::uint64_t key(int len, char16_t a, char16_t b, char16_t c) {
        return (std::uint64_t(len) << 48) | (std::uint64_t(a) << 32) | (std::uint64_t(b) << 16) | c;
    }

    const char16_t* m_lower = lowerTable();
    // Lowest index of each one-character entry; -1 where none.
    std::unique_ptr<std::int8_t[]> m_single;
    // Which characters begin an entry of two or three characters.
    std::unique_ptr<std::uint64_t[]> m_multiStart;
    // Open-addressing set of two- and three-character entries: key -> lowest index.
    static constexpr size_t Slots = 128;
    std::array<std::uint64_t, Slots> m_keys{};
    std::array<std::int8_t, Slots> m_index{};
};

/// The additional table compiled into a trie of keys of one to five characters.
class CompiledAdditionalTable {
public:
    explicit CompiledAdditionalTable(const AdditionalTable& table);

    /// The longest key equal to the characters at text[pos..] (at most five, fewer near the end),
    /// the first pair in table order among equal keys; `nominal` as TransAdd moves the position.
    Match find(const char16_t* text, qsizetype length, qsizetype pos) const;

    bool empty() const { return m_nodes.size() <= 1; }

private:
    struct Node {
        std::int32_t value = -1; // pair index whose key ends here
    };
    std::int32_t child(std::int32_t node, char16_t c) const;
    std::int32_t addChild(std::int32_t node, char16_t c);
    void grow();

    std::vector<Node> m_nodes;
    // Children of the root, by character: most characters of a text start no key at all.
    std::unique_ptr<std::int32_t[]> m_root;
    // Children of other nodes: open addressing on (node, character).
    std::vector<std::uint64_t> m_edgeKeys;
    std::vector<std::int32_t> m_edgeChild;
    size_t m_edgeCount = 0;
};

} // namespace engine
