#include "engine/Compiled.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

constexpr size_t UnitCount = 0x10000;

size_t slotOf(std::uint64_t key, size_t mask) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

std::uint64_t unitPiece(char16_t c) {
    return piece::pack(&c, 1);
}

/// A table of 65,536 pieces built once per process.
struct BaseTable {
    template <class F> explicit BaseTable(F f) : entries(new std::uint64_t[UnitCount]) {
        for (size_t c = 0; c < UnitCount; ++c)
            entries[c] = f(char16_t(c));
    }
    std::unique_ptr<std::uint64_t[]> entries;
};

bool latinCapital(char16_t c) {
    return c != u'`' && c != u'\'' && upperTable()[c] == c;
}

// Latin to Cyrillic for a unit that begins no entry: the fixed rule of w, x and q, or the
// lower-cased unit, upper-cased again when it counts as a capital.
const std::uint64_t* latinBase() {
    static const BaseTable base([](char16_t c) {
        static constexpr char16_t fixed[2][3][3] = {{u"в", u"кс", u"кв"}, {u"В", u"КС", u"КВ"}};
        const char16_t a = lowerTable()[c];
        const bool capital = latinCapital(c);
        if (a == u'w' || a == u'x' || a == u'q') {
            const int rule = a == u'w' ? 0 : a == u'x' ? 1 : 2;
            return piece::markOdd(piece::pack(fixed[capital][rule], rule == 0 ? 1 : 2));
        }
        return piece::markOdd(unitPiece(capital ? upperTable()[a] : a));
    });
    return base.entries.get();
}

// Cyrillic to Latin for a unit that is none of the letters.
const std::uint64_t* cyrillicBase() {
    static const BaseTable base([](char16_t c) {
        const char16_t a = lowerTable()[c];
        return unitPiece(upperTable()[c] == c ? upperTable()[a] : a);
    });
    return base.entries.get();
}

const std::uint64_t* identityBase() {
    static const BaseTable base([](char16_t c) { return unitPiece(c); });
    return base.entries.get();
}

/// The inverse of the lower-case mapping, all units at once.
struct LoweringSets {
    LoweringSets() : offsets(UnitCount + 1, 0), units(UnitCount) {
        const char16_t* lower = lowerTable();
        for (size_t c = 0; c < UnitCount; ++c)
            ++offsets[lower[c] + 1];
        for (size_t i = 1; i <= UnitCount; ++i)
            offsets[i] += offsets[i - 1];
        std::vector<std::uint32_t> next(offsets.begin(), offsets.end() - 1);
        for (size_t c = 0; c < UnitCount; ++c)
            units[next[lower[c]]++] = char16_t(c);
    }
    std::vector<std::uint32_t> offsets;
    std::vector<char16_t> units;
};

// Each thread keeps one table per base, equal to that base between runs.
constexpr int StorageSlots = 4;

} // namespace

struct UnitTable::Storage {
    std::unique_ptr<std::uint64_t[]> data;
    const std::uint64_t* base = nullptr;
    bool busy = false;
};

namespace {
thread_local std::array<UnitTable::Storage, StorageSlots> threadStorage;
}

UnitTable::UnitTable(const std::uint64_t* base) : m_base(base) {
    Storage* free = nullptr;
    for (Storage& s : threadStorage) {
        if (s.busy)
            continue;
        if (s.base == base) {
            free = &s;
            break;
        }
        if (!free || (free->base && !s.base))
            free = &s;
    }
    if (free) {
        if (free->base != base) {
            if (!free->data)
                free->data.reset(new std::uint64_t[UnitCount]);
            std::memcpy(free->data.get(), base, UnitCount * sizeof(std::uint64_t));
            free->base = base;
        }
        free->busy = true;
        m_storage = free;
        m_data = free->data.get();
    } else {
        m_own.reset(new std::uint64_t[UnitCount]);
        std::memcpy(m_own.get(), base, UnitCount * sizeof(std::uint64_t));
        m_data = m_own.get();
    }
}

UnitTable::~UnitTable() {
    if (!m_storage)
        return;
    for (const char16_t c : m_changed)
        m_data[c] = m_base[c];
    m_storage->busy = false;
}

void UnitTable::set(char16_t c, std::uint64_t e) {
    if (m_storage)
        m_changed.push_back(c);
    m_data[c] = e;
}

std::span<const char16_t> unitsLoweringTo(char16_t lower) {
    static const LoweringSets sets;
    return {sets.units.data() + sets.offsets[lower], sets.units.data() + sets.offsets[lower + 1u]};
}

CompiledLatinTable::CompiledLatinTable(const StandardTable& table)
    : m_single(new std::int8_t[UnitCount]), m_multiStart(new std::uint64_t[UnitCount / 64]()),
      m_units(latinBase()) {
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
    for (int i = 0; i < LetterCount; ++i)
        m_upperLetters[size_t(i)] = upperTable()[Letters[size_t(i)]];
    // The pairs, in index order so that each keeps its lowest index.
    std::vector<std::vector<Third>> thirds;
    for (int i = 0; i < LetterCount; ++i) {
        const QString& e = table[static_cast<size_t>(i)];
        if (e.size() != 2 && e.size() != 3)
            continue;
        const std::uint64_t k = pairKey(e[0].unicode(), e[1].unicode());
        size_t s = pairSlot(k);
        while (m_pairs[s].key != 0 && m_pairs[s].key != k)
            s = (s + 1) % PairSlots;
        Pair& p = m_pairs[s];
        if (p.key == 0) {
            p.key = k;
            p.thirdBegin = std::uint16_t(thirds.size());
            thirds.emplace_back();
        }
        if (e.size() == 2) {
            if (p.two < 0)
                p.two = std::int8_t(i);
        } else {
            std::vector<Third>& list = thirds[p.thirdBegin];
            const char16_t c = e[2].unicode();
            if (std::none_of(list.begin(), list.end(), [c](const Third& t) { return t.unit == c; }))
                list.push_back({c, std::int8_t(i)});
        }
    }
    for (Pair& p : m_pairs) {
        if (p.key == 0)
            continue;
        const std::vector<Third>& list = thirds[p.thirdBegin];
        p.thirdBegin = std::uint16_t(m_thirds.size());
        p.thirdCount = std::uint8_t(list.size());
        m_thirds.insert(m_thirds.end(), list.begin(), list.end());
    }
    buildDense(table);
    // Lay the entries' first characters over the base. w, x and q keep their fixed rule.
    for (int i = 0; i < LetterCount; ++i) {
        const QString& e = table[static_cast<size_t>(i)];
        if (e.isEmpty() || e.size() > 3)
            continue;
        const char16_t a = e[0].unicode();
        if (a == u'w' || a == u'x' || a == u'q')
            continue;
        const bool multi = m_multiStart[a / 64] >> (a % 64) & 1;
        for (const char16_t c : unitsLoweringTo(a)) {
            const bool capital = latinCapital(c);
            if (multi) {
                const int single = m_single[a];
                const char16_t fallback = single >= 0 ? letter(single, capital)
                                          : capital   ? upperTable()[a]
                                                      : a;
                m_units.set(c, piece::Slow | piece::Odd | (capital ? CapitalBit : 0) | unitPiece(fallback));
            } else {
                const char16_t l = letter(m_single[a], latinCapital(c));
                m_units.set(c, unitPiece(l));
            }
        }
    }
}

void CompiledLatinTable::buildDense(const StandardTable& table) {
    m_id.reset(new std::uint8_t[UnitCount]());
    std::vector<char16_t> idUnits; // the unit of each id, from 1
    auto idOf = [&idUnits](char16_t u) {
        const auto at = std::find(idUnits.begin(), idUnits.end(), u);
        if (at != idUnits.end())
            return size_t(at - idUnits.begin()) + 1;
        idUnits.push_back(u);
        return idUnits.size();
    };
    struct Entry {
        size_t a, b, c;
        int index;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < LetterCount; ++i) {
        const QString& e = table[static_cast<size_t>(i)];
        // An entry that begins with w, x or q never matches: their fixed rule comes first.
        if ((e.size() != 2 && e.size() != 3) || e[0] == u'w' || e[0] == u'x' || e[0] == u'q')
            continue;
        const size_t a = idOf(e[0].unicode());
        const size_t b = idOf(e[1].unicode());
        const size_t c = e.size() == 3 ? idOf(e[2].unicode()) : 0;
        entries.push_back({a, b, c, i});
    }
    // Groups are lower-cased before they are compared, so a text unit takes the id of its lower
    // case; a unit of an entry that is no lower case gets no text unit and never matches.
    for (size_t id = 1; id <= idUnits.size(); ++id)
        for (const char16_t u : unitsLoweringTo(idUnits[id - 1]))
            m_id[u] = std::uint8_t(id);
    m_stride = idUnits.size() + 1;
    m_pairCells.assign(m_stride * m_stride, 0);
    m_thirdCells.assign(m_stride, 0); // row 0: no pair, no third
    auto letters = [this](int index) {
        return std::uint32_t(Letters[size_t(index)]) | std::uint32_t(m_upperLetters[size_t(index)]) << 16;
    };
    // In index order, never replacing a cell: each keeps the lowest index.
    for (const Entry& e : entries) {
        std::uint64_t& cell = m_pairCells[e.a * m_stride + e.b];
        if (e.c == 0) {
            if (!(cell & PairHasTwo))
                cell |= PairHasTwo | letters(e.index);
            continue;
        }
        if ((cell >> PairRowShift) == 0) {
            cell |= std::uint64_t(m_thirdCells.size() / m_stride) << PairRowShift;
            m_thirdCells.resize(m_thirdCells.size() + m_stride, 0);
        }
        std::uint32_t& third = m_thirdCells[size_t(cell >> PairRowShift) * m_stride + e.c];
        if (third == 0)
            third = letters(e.index);
    }
}

CompiledCyrillicTable::CompiledCyrillicTable(const StandardTable& table) : m_units(cyrillicBase()) {
    for (int i = 0; i < LetterCount; ++i) {
        m_lower[size_t(i)] = table[size_t(i)];
        m_upper[size_t(i)] = upperSimple(table[size_t(i)]);
        for (const char16_t c : unitsLoweringTo(Letters[size_t(i)]))
            m_units.set(c, piece::pack(upperTable()[c] == c ? m_upper[size_t(i)] : m_lower[size_t(i)]));
    }
}

QStringView CompiledCyrillicTable::output(char16_t c) const {
    const int i = LetterIndex(lowerTable()[c]);
    if (i < 0)
        return {}; // never asked: such units are never Slow
    return upperTable()[c] == c ? m_upper[size_t(i)] : m_lower[size_t(i)];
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
    : m_nodes(1), m_root(new std::int32_t[UnitCount]()), m_units(identityBase()) {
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
    // A unit that begins a key of one character and no longer key converts without the trie.
    std::vector<bool> longer(UnitCount, false);
    for (qsizetype p = 0; p < pairs; ++p) {
        const QString& k = table.keys[p];
        if (k.size() >= 2 && k.size() <= 5)
            longer[k[0].unicode()] = true;
    }
    for (qsizetype p = 0; p < pairs; ++p) {
        const QString& k = table.keys[p];
        if (k.isEmpty() || k.size() > 5)
            continue;
        const char16_t c = k[0].unicode();
        if (!longer[c])
            m_units.set(c, piece::markOdd(piece::pack(table.values[m_nodes[size_t(m_root[c])].value])));
    }
    // The longer keys by their first unit, each key once (its first pair), longest first.
    std::unordered_map<char16_t, std::vector<qsizetype>> byFirst;
    for (qsizetype p = 0; p < pairs; ++p) {
        const QString& k = table.keys[p];
        if (k.size() < 2 || k.size() > 5)
            continue;
        // The trie already holds each key's first pair: a repeated key is left out in constant
        // time, however many keys share its first unit.
        std::int32_t node = 0;
        for (const QChar ch : k)
            node = child(node, ch.unicode());
        if (m_nodes[size_t(node)].value == p)
            byFirst[k[0].unicode()].push_back(p);
    }
    for (auto& [first, list] : byFirst) {
        if (list.size() > size_t(Candidates::Size)) {
            m_units.set(first, piece::Slow | piece::Odd); // resolve() leaves these to find()
            continue;
        }
        std::stable_sort(list.begin(), list.end(), [&](qsizetype x, qsizetype y) {
            return table.keys[x].size() > table.keys[y].size();
        });
        Candidates c;
        const std::int32_t single = m_nodes[size_t(m_root[first])].value;
        c.single = piece::withAdvance(single >= 0 ? piece::pack(table.values[single]) : unitPiece(first), 1);
        for (size_t n = 0; n < list.size(); ++n) {
            const QString& k = table.keys[list[n]];
            const qsizetype head = std::min<qsizetype>(k.size(), 4);
            c.key[n] = 0;
            for (qsizetype u = 0; u < head; ++u)
                c.key[n] |= std::uint64_t(k[u].unicode()) << (16 * u);
            c.mask[n] = head == 4 ? ~std::uint64_t(0) : (std::uint64_t(1) << (16 * head)) - 1;
            c.fifth[n] = k.size() == 5 ? k[4].unicode() : 0;
            c.fifthMask[n] = k.size() == 5 ? 0xFFFF : 0;
            const std::uint64_t value = piece::pack(table.values[list[n]]);
            c.step[n] = (value & piece::Slow) ? piece::Slow : piece::withAdvance(value, int(k.size()));
        }
        m_candidates.push_back(c);
        m_units.set(first, piece::Slow | piece::Odd | std::uint64_t(m_candidates.size()));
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
