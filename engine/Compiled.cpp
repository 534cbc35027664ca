#include "engine/Compiled.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr size_t UnitCount = 0x10000;

size_t slotOf(std::uint64_t key, size_t mask) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

} // namespace

CompiledLatinTable::CompiledLatinTable(const StandardTable& table)
    : m_single(new std::int8_t[UnitCount]), m_multiStart(new std::uint64_t[UnitCount / 64]()) {
    std::memset(m_single.get(), -1, UnitCount);
    m_index.fill(-1);
    // Entries are inserted in index order and never replaced, so every key keeps the lowest
    // index that holds it: the tie-break of the step.
    for (int i = 0; i < LetterCount; ++i) {
        const QString& e = table[static_cast<size_t>(i)];
        if (e.size() == 1) {
            std::int8_t& slot = m_single[e[0].unicode()];
            if (slot < 0)
                slot = static_cast<std::int8_t>(i);
        } else if (e.size() == 2 || e.size() == 3) {
            const char16_t a = e[0].unicode();
            const char16_t b = e[1].unicode();
            const char16_t c = e.size() == 3 ? e[2].unicode() : char16_t(0);
            const std::uint64_t k = key(int(e.size()), a, b, c);
            size_t s = slotOf(k, Slots - 1);
            while (m_keys[s] != 0 && m_keys[s] != k)
                s = (s + 1) & (Slots - 1);
            if (m_keys[s] == 0) {
                m_keys[s] = k;
                m_index[s] = static_cast<std::int8_t>(i);
            }
            m_multiStart[a / 64] |= std::uint64_t(1) << (a % 64);
        }
        // An empty entry, or one longer than three characters, can never equal a group.
    }
}

int CompiledLatinTable::lookupMulti(std::uint64_t k) const {
    size_t s = slotOf(k, Slots - 1);
    while (m_keys[s] != 0) {
        if (m_keys[s] == k)
            return m_index[s];
        s = (s + 1) & (Slots - 1);
    }
    return -1;
}

Match CompiledLatinTable::find(const char16_t* text, qsizetype length, qsizetype pos) const {
    const qsizetype rest = length - pos;
    const char16_t a = m_lower[text[pos]];
    // Near the end of the text the three-character group is as long as what is left, so a
    // match of what is left is found by the first pass, which moves the position on by three.
    if (rest >= 2 && (m_multiStart[a / 64] >> (a % 64) & 1)) {
        const char16_t b = m_lower[text[pos + 1]];
        if (rest >= 3) {
            const int i = lookupMulti(key(3, a, b, m_lower[text[pos + 2]]));
            if (i >= 0)
                return {i, 3};
        }
        const int i = lookupMulti(key(2, a, b, 0));
        if (i >= 0)
            return {i, rest == 2 ? 3 : 2};
    }
    const int i = m_single[a];
    if (i >= 0)
        return {i, rest == 1 ? 3 : 1};
    return {};
}

CompiledAdditionalTable::CompiledAdditionalTable(const AdditionalTable& table)
    : m_nodes(1), m_root(new std::int32_t[UnitCount]()) {
    m_edgeKeys.assign(64, 0);
    m_edgeChild.assign(64, 0);
    const qsizetype pairs = std::min(table.keys.size(), table.values.size());
    for (qsizetype p = 0; p < pairs; ++p) {
        const QString& k = table.keys[p];
        // The groups of a step are never empty and never longer than five characters.
        if (k.isEmpty() || k.size() > 5)
            continue;
        std::int32_t node = 0;
        for (const QChar ch : k)
            node = addChild(node, ch.unicode());
        if (m_nodes[static_cast<size_t>(node)].value < 0)
            m_nodes[static_cast<size_t>(node)].value = static_cast<std::int32_t>(p);
    }
}

std::int32_t CompiledAdditionalTable::child(std::int32_t node, char16_t c) const {
    if (node == 0)
        return m_root[c];
    const std::uint64_t k = (std::uint64_t(node) << 16) | c;
    const size_t mask = m_edgeKeys.size() - 1;
    size_t s = slotOf(k, mask);
    while (m_edgeKeys[s] != 0) {
        if (m_edgeKeys[s] == k)
            return m_edgeChild[s];
        s = (s + 1) & mask;
    }
    return 0;
}

std::int32_t CompiledAdditionalTable::addChild(std::int32_t node, char16_t c) {
    if (const std::int32_t existing = child(node, c))
        return existing;
    const auto created = static_cast<std::int32_t>(m_nodes.size());
    m_nodes.push_back({});
    if (node == 0) {
        m_root[c] = created;
        return created;
    }
    if ((m_edgeCount + 1) * 2 > m_edgeKeys.size())
        grow();
    const std::uint64_t k = (std::uint64_t(node) << 16) | c;
    const size_t mask = m_edgeKeys.size() - 1;
    size_t s = slotOf(k, mask);
    while (m_edgeKeys[s] != 0)
        s = (s + 1) & mask;
    m_edgeKeys[s] = k;
    m_edgeChild[s] = created;
    ++m_edgeCount;
    return created;
}

void CompiledAdditionalTable::grow() {
    std::vector<std::uint64_t> keys(m_edgeKeys.size() * 2, 0);
    std::vector<std::int32_t> children(keys.size(), 0);
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < m_edgeKeys.size(); ++i) {
        if (m_edgeKeys[i] == 0)
            continue;
        size_t s = slotOf(m_edgeKeys[i], mask);
        while (keys[s] != 0)
            s = (s + 1) & mask;
        keys[s] = m_edgeKeys[i];
        children[s] = m_edgeChild[i];
    }
    m_edgeKeys.swap(keys);
    m_edgeChild.swap(children);
}

Match CompiledAdditionalTable::find(const char16_t* text, qsizetype length, qsizetype pos) const {
    const qsizetype rest = length - pos;
    const qsizetype longest = std::min<qsizetype>(5, rest);
    std::int32_t node = m_root[text[pos]];
    Match best;
    int bestLength = 0;
    for (qsizetype k = 1; node != 0; ++k) {
        if (m_nodes[static_cast<size_t>(node)].value >= 0) {
            best.index = m_nodes[static_cast<size_t>(node)].value;
            bestLength = static_cast<int>(k);
        }
        if (k == longest)
            break;
        node = child(node, text[pos + k]);
    }
    if (best.index >= 0)
        // What is left of a text shorter than five characters is every group at once, so its
        // match is found by the five-character pass.
        best.nominal = (rest < 5 && bestLength == rest) ? 5 : bestLength;
    return best;
}

} // namespace engine
