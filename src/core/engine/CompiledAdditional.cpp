#include "engine/CompiledAdditional.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>

namespace engine {

namespace {

// A unit that begins no key: the unit itself.
void identityBase(std::uint64_t* entries) {
    for (size_t c = 0; c < UnitCount; ++c)
        entries[c] = piece::unit(char16_t(c));
}

const char16_t* unitsOf(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}

size_t slotHash(std::uint64_t head, std::uint32_t tail) {
    const std::uint64_t h = (head ^ (std::uint64_t(tail) << 40 | tail)) * 0x9E3779B97F4A7C15ULL;
    return size_t(h >> 20);
}

} // namespace

CompiledAdditionalTable::Slot CompiledAdditionalTable::keyOf(const char16_t* p, qsizetype n) {
    Slot s;
    for (qsizetype u = 0; u < std::min<qsizetype>(n, 4); ++u)
        s.head |= std::uint64_t(p[u]) << (16 * u);
    s.tail = std::uint32_t(n == 5 ? p[4] : 0) << 3 | std::uint32_t(n);
    return s;
}

std::uint32_t CompiledAdditionalTable::lookup(const char16_t* p, qsizetype n) const {
    const Slot k = keyOf(p, n);
    for (size_t s = slotHash(k.head, k.tail) & m_mask;; s = (s + 1) & m_mask) {
        const Slot& at = m_slots[s];
        if (at.tail == 0)
            return None;
        if (at.head == k.head && at.tail == k.tail)
            return at.key;
    }
}

bool CompiledAdditionalTable::insert(const char16_t* p, qsizetype n, std::uint32_t key) {
    // At most three quarters full: 16 bytes a slot, at most 2.67 slots a key.
    if ((m_count + 1) * 4 > m_slots.size() * 3)
        grow();
    Slot k = keyOf(p, n);
    for (size_t s = slotHash(k.head, k.tail) & m_mask;; s = (s + 1) & m_mask) {
        Slot& at = m_slots[s];
        if (at.tail == 0) {
            k.key = key;
            at = k;
            ++m_count;
            return true;
        }
        if (at.head == k.head && at.tail == k.tail)
            return false;
    }
}

void CompiledAdditionalTable::grow() {
    std::vector<Slot> grown(std::max<size_t>(16, m_slots.size() * 2));
    const size_t mask = grown.size() - 1;
    for (const Slot& k : m_slots) {
        if (k.tail == 0)
            continue;
        size_t s = slotHash(k.head, k.tail) & mask;
        while (grown[s].tail != 0)
            s = (s + 1) & mask;
        grown[s] = k;
    }
    m_slots.swap(grown);
    m_mask = mask;
}

/// The pairs of a table whose keys can be found.
struct CompiledAdditionalTable::FoundKeys {
    explicit FoundKeys(const AdditionalTable& t)
        : table(t), pairs(std::min(t.keys.size(), t.values.size())), first(size_t(pairs), false) {}

    const AdditionalTable& table;
    const qsizetype pairs;
    /// Per pair, whether it is its key's first: the only one ever found.
    std::vector<bool> first;
    /// Per first unit: how many distinct longer keys begin with it, counted to one past what
    /// the resolver takes.
    std::unordered_map<char16_t, std::uint8_t> longer;

    void countLonger() {
        for (qsizetype p = 0; p < pairs; ++p) {
            const QString& k = table.keys[p];
            if (k.size() >= 2 && first[size_t(p)]) {
                std::uint8_t& n = longer[k[0].unicode()];
                n = std::uint8_t(std::min(n + 1, Candidates::Size + 1));
            }
        }
    }
};

CompiledAdditionalTable::CompiledAdditionalTable(const AdditionalTable& table) : m_units(identityBase) {
    FoundKeys keys(table);
    storeKeys(keys);
    keys.countLonger();
    laySingleKeys(keys);
    buildCandidates(keys);
    m_units.seal();
    buildAsciiClasses();
    buildAsciiCells();
}

void CompiledAdditionalTable::storeKeys(FoundKeys& keys) {
    grow();
    m_valueStart.push_back(0);
    for (qsizetype p = 0; p < keys.pairs; ++p) {
        const QString& k = keys.table.keys[p];
        // The groups of a step are never empty and never longer than five characters.
        if (k.isEmpty() || k.size() > 5)
            continue;
        if (m_valueStart.size() >= size_t(None) ||
            !insert(unitsOf(k), k.size(), std::uint32_t(m_valueStart.size() - 1)))
            continue;
        keys.first[size_t(p)] = true;
        const QString& v = keys.table.values[p];
        if (m_values.size() + size_t(v.size()) >= size_t(None))
            throw std::length_error("additional table too large");
        m_values.insert(m_values.end(), unitsOf(v), unitsOf(v) + v.size());
        m_valueStart.push_back(std::uint32_t(m_values.size()));
    }
    m_values.shrink_to_fit();
    m_valueStart.shrink_to_fit();
}

void CompiledAdditionalTable::laySingleKeys(const FoundKeys& keys) {
    for (qsizetype p = 0; p < keys.pairs; ++p) {
        const QString& k = keys.table.keys[p];
        if (k.size() == 1 && keys.first[size_t(p)] && !keys.longer.contains(k[0].unicode()))
            m_units.set(k[0].unicode(), piece::markToResolve(pieceOrToMatch(value(lookup(unitsOf(k), 1)))));
    }
}

void CompiledAdditionalTable::buildCandidates(const FoundKeys& keys) {
    // Per first unit, the pairs of its longer keys in table order.
    struct List {
        char16_t first;
        std::array<std::uint32_t, Candidates::Size> pairs;
        int count;
    };
    std::unordered_map<char16_t, size_t> listOf;
    std::vector<List> lists;
    for (qsizetype p = 0; p < keys.pairs; ++p) {
        const QString& k = keys.table.keys[p];
        if (k.size() < 2 || !keys.first[size_t(p)])
            continue;
        const char16_t first = k[0].unicode();
        if (keys.longer.at(first) > Candidates::Size) {
            m_units.set(first, piece::ToMatch | piece::ToResolve); // the resolver leaves these to step()
            continue;
        }
        const auto [it, created] = listOf.try_emplace(first, lists.size());
        if (created)
            lists.push_back({first, {}, 0});
        List& list = lists[it->second];
        list.pairs[size_t(list.count++)] = std::uint32_t(p);
    }
    m_candidates.resize(lists.size());
    for (size_t at = 0; at < lists.size(); ++at) {
        List& list = lists[at];
        m_candidates[at] = candidatesOf(keys.table, list.first, list.pairs.data(), list.count);
        m_units.set(list.first, piece::ToMatch | piece::ToResolve | std::uint64_t(at + 1));
    }
}

CompiledAdditionalTable::Candidates CompiledAdditionalTable::candidatesOf(const AdditionalTable& table,
                                                                          char16_t first,
                                                                          std::uint32_t* pairs,
                                                                          int count) const {
    // Longest first, table order among keys of one length.
    std::stable_sort(pairs, pairs + count, [&](std::uint32_t x, std::uint32_t y) {
        return table.keys[x].size() > table.keys[y].size();
    });
    Candidates c;
    const std::uint32_t single = lookup(&first, 1);
    c.single = piece::withAdvance(single != None ? pieceOrToMatch(value(single)) : piece::unit(first), 1);
    for (int n = 0; n < count; ++n) {
        const QString& k = table.keys[pairs[n]];
        const qsizetype head = std::min<qsizetype>(k.size(), 4);
        c.key[n] = 0;
        for (qsizetype u = 0; u < head; ++u)
            c.key[n] |= std::uint64_t(k[u].unicode()) << (16 * u);
        c.mask[n] = head == 4 ? ~std::uint64_t(0) : (std::uint64_t(1) << (16 * head)) - 1;
        c.fifth[n] = k.size() == 5 ? k[4].unicode() : 0;
        c.fifthMask[n] = k.size() == 5 ? 0xFFFF : 0;
        const std::uint64_t v = pieceOrToMatch(value(lookup(unitsOf(k), k.size())));
        c.step[n] = (v & piece::ToMatch) ? piece::ToMatch : piece::withAdvance(v, int(k.size()));
    }
    return c;
}

const CompiledAdditionalTable::Candidates* CompiledAdditionalTable::asciiCandidates(std::uint64_t e) const {
    // Only a ToMatch unit's low bits number its candidates.
    if (!(e & piece::ToMatch) || std::uint32_t(e) == 0)
        return nullptr;
    const Candidates& c = m_candidates[std::uint32_t(e) - 1];
    if ((c.single & piece::ToMatch) || piece::length(c.single) != 1)
        return nullptr;
    return &c;
}

void CompiledAdditionalTable::buildAsciiClasses() {
    // A unit whose keys' second unit differs from the unit after it resolves to its one-unit
    // step; the others that are ToResolve always take the resolver.
    m_ascii = AsciiClasses::of(m_units, [this](std::uint64_t e, AsciiClasses::Unit& unit) {
        const Candidates* c = asciiCandidates(e);
        if (!c) {
            unit.always = true;
            return;
        }
        unit.oneUnitStep = char16_t(c->single);
        for (int n = 0; n < Candidates::Size; ++n) {
            const size_t b = size_t(c->key[n] >> 16) & 0xFFFF;
            if ((c->mask[n] >> 16 & 0xFFFF) && b < AsciiClasses::Units)
                unit.mayContinueWith(b);
        }
    });
}

void CompiledAdditionalTable::buildAsciiCells() {
    constexpr size_t Units = AsciiClasses::Units;
    m_asciiRow = m_ascii.cellRows();
    m_asciiThirds.assign(Units, 0); // third row 0 holds no key
    for (size_t a = 0; a < Units; ++a) {
        if (!m_ascii.mayMark(a))
            continue;
        const size_t at = m_asciiCells.size();
        m_asciiThirdRow.resize(at + Units, 0);
        const std::uint64_t e = m_units[char16_t(a)];
        const Candidates* c = asciiCandidates(e);
        if (!c) {
            m_asciiCells.resize(at + Units,
                                (e & piece::ToResolve) ? piece::ToMatch : piece::withAdvance(e, 1));
            continue;
        }
        m_asciiCells.resize(at + Units, c->single);
        // The candidates stand longest first: a longer key's mark is made last and stays.
        for (int n = Candidates::Size - 1; n >= 0; --n) {
            if (!(c->mask[n] >> 16 & 0xFFFF))
                continue; // unused
            const size_t b = size_t(c->key[n] >> 16) & 0xFFFF;
            const size_t third = size_t(c->key[n] >> 32) & 0xFFFF;
            if (b >= Units || third >= Units)
                continue; // never matches in ASCII text
            if (!(c->mask[n] >> 32)) {
                m_asciiCells[at + b] = c->step[n];
                continue;
            }
            // At most four rows a unit: the row numbers fit 16 bits.
            if (m_asciiThirdRow[at + b] == 0) {
                m_asciiThirdRow[at + b] = std::uint16_t(m_asciiThirds.size() / Units);
                m_asciiThirds.resize(m_asciiThirds.size() + Units, 0);
            }
            const bool four = (c->mask[n] >> 48) || c->fifthMask[n];
            m_asciiThirds[m_asciiThirdRow[at + b] * Units + third] = four ? piece::ToMatch : c->step[n];
        }
    }
}

Step CompiledAdditionalTable::step(const char16_t* text, qsizetype length, qsizetype pos) const {
    const qsizetype rest = length - pos;
    Step s;
    s.unit = text[pos];
    for (qsizetype n = std::min<qsizetype>(piece::MaxAdvance, rest); n >= 1; --n) {
        const std::uint32_t p = lookup(text + pos, n);
        if (p == None)
            continue;
        s.group = n;
        // What is left of a text shorter than five characters is every group at once, so its
        // match is found by the five-character pass.
        s.nominal = (rest < piece::MaxAdvance && n == rest) ? piece::MaxAdvance : n;
        s.setResult(value(p));
        return s;
    }
    s.setResult(text[pos]);
    return s;
}

} // namespace engine
