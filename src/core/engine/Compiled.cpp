#include "engine/Compiled.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace engine {

namespace {

constexpr size_t UnitCount = 0x10000;

std::uint64_t pack(QStringView s) {
    return s.size() <= piece::MaxInline ? piece::pack(s.utf16(), s.size()) : piece::Slow;
}

// The tables' entries before their letters are laid over them, computed into each unit table
// (a shared base copied into it would be one more half megabyte to touch per process).

// Latin to Cyrillic for a unit that begins no entry: the fixed rule of w, x and q, or the
// lower-cased unit, upper-cased again when it counts as a capital.
void latinBase(std::uint64_t* entries) {
    const char16_t* lower = lowerTable();
    const char16_t* upper = upperTable();
    for (size_t c = 0; c < UnitCount; ++c) {
        const char16_t a = lower[c];
        const bool capital = latinCapital(char16_t(c), upper);
        const QStringView fixed = fixedLatinRule(a, capital);
        entries[c] = piece::markOdd(fixed.isEmpty() ? piece::unit(capital ? upper[a] : a) : pack(fixed));
    }
}

// Cyrillic to Latin for a unit that is none of the letters.
void cyrillicBase(std::uint64_t* entries) {
    const char16_t* lower = lowerTable();
    const char16_t* upper = upperTable();
    for (size_t c = 0; c < UnitCount; ++c)
        entries[c] = piece::unit(upper[c] == c ? upper[lower[c]] : lower[c]);
}

void identityBase(std::uint64_t* entries) {
    for (size_t c = 0; c < UnitCount; ++c)
        entries[c] = piece::unit(char16_t(c));
}

/// The inverse of the lower-case mapping. Most units are the lower case of themselves alone;
/// only the few that others lower to keep a list (in unit order), so little memory is touched.
struct LoweringSets {
    LoweringSets() {
        const char16_t* lower = lowerTable();
        std::vector<std::pair<char16_t, char16_t>> moved; // (lower case, unit) where they differ
        for (size_t c = 0; c < UnitCount; ++c)
            if (lower[c] != c)
                moved.emplace_back(lower[c], char16_t(c));
        std::sort(moved.begin(), moved.end());
        for (size_t i = 0; i < moved.size();) {
            const char16_t l = moved[i].first;
            heads.push_back(l);
            starts.push_back(std::uint32_t(units.size()));
            bool selfAdded = lower[l] != l;
            for (; i < moved.size() && moved[i].first == l; ++i) {
                if (!selfAdded && l < moved[i].second) {
                    units.push_back(l);
                    selfAdded = true;
                }
                units.push_back(moved[i].second);
            }
            if (!selfAdded)
                units.push_back(l);
        }
        starts.push_back(std::uint32_t(units.size()));
    }
    std::span<const char16_t> of(char16_t l) const {
        const auto at = std::lower_bound(heads.begin(), heads.end(), l);
        if (at != heads.end() && *at == l) {
            const size_t k = size_t(at - heads.begin());
            return {units.data() + starts[k], units.data() + starts[k + 1]};
        }
        if (lowerTable()[l] != l)
            return {};
        return {identityUnits().data() + l, 1};
    }
    /// Every unit at its own index: the list of a unit that only it lowers to.
    static const std::array<char16_t, UnitCount>& identityUnits() {
        static constexpr std::array<char16_t, UnitCount> identity = [] {
            std::array<char16_t, UnitCount> a{};
            for (size_t c = 0; c < UnitCount; ++c)
                a[c] = char16_t(c);
            return a;
        }();
        return identity;
    }
    std::vector<char16_t> heads;       // the lower cases that other units lower to, in order
    std::vector<std::uint32_t> starts; // where each one's list begins in `units`, and the end
    std::vector<char16_t> units;
};

bool fixedRuleLetter(char16_t a) {
    return a == u'w' || a == u'x' || a == u'q';
}

} // namespace

bool latinCapital(char16_t c) {
    return latinCapital(c, upperTable());
}

QStringView fixedLatinRule(char16_t lower, bool capital) {
    static constexpr char16_t fixed[2][3][3] = {{u"в", u"кс", u"кв"}, {u"В", u"КС", u"КВ"}};
    if (!fixedRuleLetter(lower))
        return {};
    const int rule = lower == u'w' ? 0 : lower == u'x' ? 1 : 2;
    return QStringView(fixed[capital][rule], rule == 0 ? 1 : 2);
}

UnitTable::UnitTable(void (*base)(std::uint64_t* entries)) : m_data(new std::uint64_t[UnitCount]) {
    base(m_data.get());
}

void UnitTable::seal() {
    m_singles.reset(new char16_t[UnitCount]);
    std::vector<bool> given(UnitCount, false);
    for (size_t c = 0; c < UnitCount; ++c)
        if (!(m_data[c] & piece::Odd))
            given[char16_t(m_data[c])] = true;
    // The units that are not Odd give fewer than 65,536 values when any unit is Odd; when none
    // is, the mark is never compared against.
    size_t mark = 0;
    while (mark + 1 < UnitCount && given[mark])
        ++mark;
    m_oddMark = char16_t(mark);
    for (size_t c = 0; c < UnitCount; ++c)
        m_singles[c] = (m_data[c] & piece::Odd) ? m_oddMark : char16_t(m_data[c]);
}

AsciiClasses::AsciiClasses(const std::array<Unit, Units>& units) {
    constexpr std::uint8_t Always = 0x80;
    constexpr size_t Classes = 7;
    std::array<std::uint64_t, 2> sets[Classes] = {};
    size_t used = 0;
    for (int a = 0; a < Units; ++a) {
        const Unit& u = units[size_t(a)];
        std::uint8_t bit = 0;
        if (u.always) {
            bit = Always;
        } else if (u.next[0] | u.next[1]) {
            const std::array<std::uint64_t, 2> set = {u.next[0], u.next[1]};
            size_t c = 0;
            while (c < used && sets[c] != set)
                ++c;
            // Past seven sets, a unit shares the class of an earlier one: the union of the two
            // marks more, never less.
            if (c == used && used < Classes)
                sets[used++] = set;
            c = c < used ? c : size_t(a) % Classes;
            bit = std::uint8_t(1u << c);
            for (int b = 0; b < Units; ++b) {
                if (set[size_t(b) >> 6] >> (b & 63) & 1) {
                    nextLo[b & 15] |= bit;
                    nextHi[b >> 4] |= bit;
                }
            }
        }
        firstLo[a & 15] |= bit;
        firstHi[a >> 4] |= bit;
    }
    for (int n = 0; n < 16; ++n) {
        nextLo[n] |= Always;
        nextHi[n] |= Always;
    }
    for (int g = 0; g < Groups; ++g) {
        Group& group = changed[changedCount];
        bool kept = true;
        for (int n = 0; n < 16; ++n) {
            const Unit& u = units[size_t(g) * 16 + size_t(n)];
            const char16_t single = u.always ? char16_t(g * 16 + n) : u.single;
            group.key[n] = std::uint8_t(g << 4);
            group.low[n] = std::uint8_t(single);
            group.high[n] = std::uint8_t(single >> 8);
            kept = kept && single == g * 16 + n;
        }
        keep[g] = kept ? 0xFF : 0;
        changedCount += kept ? 0 : 1;
    }
}

std::span<const char16_t> unitsLoweringTo(char16_t lower) {
    static const LoweringSets sets;
    return sets.of(lower);
}

CompiledLatinTable::CompiledLatinTable(const StandardTable& table)
    : m_id(new std::uint8_t[UnitCount]()), m_units(latinBase) {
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
        int length;
        int index;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < LetterCount; ++i) {
        const QString& e = table[static_cast<size_t>(i)];
        // An empty entry, or one longer than three characters, can never equal a group; one
        // that begins with w, x or q never matches, as their fixed rule comes first.
        if (e.isEmpty() || e.size() > 3 || fixedRuleLetter(e[0].unicode()))
            continue;
        const size_t a = idOf(e[0].unicode());
        const size_t b = e.size() >= 2 ? idOf(e[1].unicode()) : 0;
        const size_t c = e.size() == 3 ? idOf(e[2].unicode()) : 0;
        entries.push_back({a, b, c, int(e.size()), i});
    }
    // Groups are lower-cased before they are compared, so a text unit takes the id of its lower
    // case; a unit of an entry that is no lower case gets no text unit and never matches.
    for (size_t id = 1; id <= idUnits.size(); ++id)
        for (const char16_t u : unitsLoweringTo(idUnits[id - 1]))
            m_id[u] = std::uint8_t(id);
    m_stride = idUnits.size() + 1;
    m_singleCells.assign(m_stride, 0);
    m_pairCells.assign(m_stride * m_stride, 0);
    m_thirdCells.assign(m_stride, 0); // row 0: no pair, no third
    auto letters = [](int index) {
        const char16_t small = Letters[size_t(index)];
        return std::uint32_t(small) | std::uint32_t(upperTable()[small]) << 16;
    };
    // In index order, never replacing a cell: each keeps the lowest index.
    for (const Entry& e : entries) {
        if (e.length == 1) {
            if (m_singleCells[e.a] == 0)
                m_singleCells[e.a] = letters(e.index);
            continue;
        }
        std::uint64_t& cell = m_pairCells[e.a * m_stride + e.b];
        if (e.length == 2) {
            if (!(cell & paircell::HasTwo))
                cell |= paircell::HasTwo | letters(e.index);
            continue;
        }
        if ((cell >> paircell::RowShift) == 0) {
            cell |= std::uint64_t(m_thirdCells.size()) << paircell::RowShift;
            m_thirdCells.resize(m_thirdCells.size() + m_stride, 0);
        }
        std::uint32_t& third = m_thirdCells[size_t(cell >> paircell::RowShift) + e.c];
        if (third == 0)
            third = letters(e.index);
    }
    // The resolver's cells: per case a copy of the pair cells, each with its own third rows.
    const size_t pairs = m_stride * m_stride;
    static_assert(2 * (3 * LetterCount + 1) * (3 * LetterCount + 1) <= 0x10000,
                  "a unit's row offset fits its 16 row bits");
    m_pairSteps.assign(2 * pairs, 0);
    m_thirdSteps.assign(m_stride, 0); // row 0: no third
    for (size_t capital = 0; capital < 2; ++capital) {
        auto stepOf = [capital](std::uint32_t both, int advance) {
            return piece::withAdvance(piece::unit(char16_t(capital ? both >> 16 : both)), advance);
        };
        for (size_t cell = 0; cell < pairs; ++cell) {
            const std::uint64_t p = m_pairCells[cell];
            std::uint64_t step = (p & paircell::HasTwo) ? stepOf(std::uint32_t(p), 2) : 0;
            if (const size_t row = size_t(p >> paircell::RowShift)) {
                step |= std::uint64_t(m_thirdSteps.size()) << paircell::StepRowShift;
                for (size_t c = 0; c < m_stride; ++c) {
                    const std::uint32_t t = m_thirdCells[row + c];
                    m_thirdSteps.push_back(t ? stepOf(t, 3) : 0);
                }
            }
            m_pairSteps[capital * pairs + cell] = step;
        }
    }
    // Lay the entries' first characters over the base.
    std::vector<bool> multi(m_stride, false);
    for (const Entry& e : entries)
        if (e.length > 1)
            multi[e.a] = true;
    for (size_t id = 1; id < m_stride; ++id) {
        const std::uint32_t single = m_singleCells[id];
        if (!single && !multi[id])
            continue;
        const char16_t a = idUnits[id - 1];
        for (const char16_t c : unitsLoweringTo(a)) {
            const bool capital = latinCapital(c);
            const char16_t fallback = single    ? char16_t(capital ? single >> 16 : single)
                                      : capital ? m_upper[a]
                                                : a;
            if (multi[id])
                m_units.set(
                    c, piece::Slow | piece::Odd | (capital ? piece::Capital : 0) | piece::unit(fallback) |
                           std::uint64_t((capital ? pairs : 0) + id * m_stride) << paircell::UnitRowShift);
            else
                m_units.set(c, piece::unit(fallback));
        }
    }
    m_units.seal();
    // A Slow unit followed by a unit that begins no pair with it resolves to its fallback; x
    // and q, Odd for their two units, always take the resolver.
    std::array<AsciiClasses::Unit, AsciiClasses::Units> ascii;
    for (size_t a = 0; a < ascii.size(); ++a) {
        const std::uint64_t e = m_units[char16_t(a)];
        ascii[a].single = char16_t(e);
        if (!(e & piece::Odd))
            continue;
        if (!(e & piece::Slow)) {
            ascii[a].always = true;
            continue;
        }
        const size_t row = size_t(e >> paircell::UnitRowShift) & 0xFFFF;
        for (size_t b = 0; b < ascii.size(); ++b)
            if (m_pairSteps[row + m_id[b]] != 0)
                ascii[a].next[b >> 6] |= std::uint64_t(1) << (b & 63);
    }
    m_ascii = AsciiClasses(ascii);
    // A row of cells for each unit that the classes may mark; the others keep row 0, never read.
    static_assert((2 * LetterCount + 1) * (3 * LetterCount + 1) <= 0x10000,
                  "a third row's offset fits its 16 bits");
    m_asciiRow.assign(AsciiClasses::Units, 0);
    m_asciiThirds.assign(m_stride, 0); // row 0: no third
    // By the offset of the row of third steps and the cell that reaches it: one cell reaches
    // each such row, so there are at most as many of these rows, and their offsets fit the
    // same bits.
    std::map<std::pair<size_t, std::uint64_t>, size_t> asciiThirdRow;
    for (size_t a = 0; a < ascii.size(); ++a) {
        if (!(m_ascii.firstLo[a & 15] & m_ascii.firstHi[a >> 4]))
            continue;
        m_asciiRow[a] = std::uint16_t(m_asciiCells.size());
        const std::uint64_t e = m_units[char16_t(a)];
        const std::uint64_t alone = piece::withAdvance(e & (paircell::LettersMask | piece::LengthMask), 1);
        const size_t row = size_t(e >> paircell::UnitRowShift) & 0xFFFF;
        for (size_t b = 0; b < ascii.size(); ++b) {
            const std::uint64_t p = (e & piece::Slow) ? m_pairSteps[row + m_id[b]] : 0;
            const std::uint64_t two = p & paircell::StepMask;
            std::uint64_t cell = two ? two : alone;
            if (const size_t from = size_t(p >> paircell::StepRowShift & 0xFFFF)) {
                auto [at, made] = asciiThirdRow.try_emplace({from, cell}, m_asciiThirds.size());
                cell |= std::uint64_t(at->second) << paircell::AsciiThirdShift;
                if (made)
                    for (size_t c = 0; c < m_stride; ++c) {
                        const std::uint64_t three = m_thirdSteps[from + c];
                        m_asciiThirds.push_back(three ? cell ^ three : cell & paircell::AsciiThirdMask);
                    }
            }
            m_asciiCells.push_back(cell);
        }
    }
}

std::uint32_t CompiledLatinTable::find(const char16_t* text, qsizetype length, qsizetype pos,
                                       qsizetype& nominal) const {
    const qsizetype rest = length - pos;
    const size_t a = m_id[text[pos]];
    // Near the end of the text the three-character group is as long as what is left, so a
    // match of what is left is found by the first pass, which moves the position on by three.
    if (rest >= 2) {
        const std::uint64_t p = m_pairCells[a * m_stride + m_id[text[pos + 1]]];
        if (rest >= 3) {
            const std::uint32_t t = m_thirdCells[size_t(p >> paircell::RowShift) + m_id[text[pos + 2]]];
            if (t) {
                nominal = 3;
                return t;
            }
        }
        if (p & paircell::HasTwo) {
            nominal = rest == 2 ? 3 : 2;
            return std::uint32_t(p & paircell::LettersMask);
        }
    }
    nominal = rest == 1 ? 3 : 1;
    return m_singleCells[a];
}

Step CompiledLatinTable::step(const char16_t* text, qsizetype length, qsizetype pos) const {
    const char16_t c = text[pos];
    const char16_t a = m_lower[c];
    const bool capital = latinCapital(c);
    Step s;
    s.unit = a;
    const QStringView fixed = fixedLatinRule(a, capital);
    if (!fixed.isEmpty()) {
        s.setResult(fixed);
        return s;
    }
    qsizetype nominal = 1;
    const std::uint32_t letters = find(text, length, pos, nominal);
    if (!letters) {
        s.setResult(capital ? m_upper[a] : a);
        return s;
    }
    if (nominal > 1)
        s.group = std::min(nominal, length - pos);
    s.nominal = nominal;
    s.setResult(char16_t(capital ? letters >> 16 : letters));
    return s;
}

char16_t CompiledLatinTable::stepSlow(const char16_t* text, qsizetype length, qsizetype pos, std::uint64_t e,
                                      qsizetype& advance) const {
    qsizetype nominal = 1;
    const std::uint32_t letters = find(text, length, pos, nominal);
    if (!letters) {
        advance = 1;
        return char16_t(e);
    }
    advance = std::min(nominal, length - pos);
    return char16_t((e & piece::Capital) ? letters >> 16 : letters);
}

CompiledCyrillicTable::CompiledCyrillicTable(const StandardTable& table) : m_units(cyrillicBase) {
    for (int i = 0; i < LetterCount; ++i) {
        m_lower[size_t(i)] = table[size_t(i)];
        m_upper[size_t(i)] = upperSimple(table[size_t(i)]);
        for (const char16_t c : unitsLoweringTo(Letters[size_t(i)]))
            m_units.set(c, pack(upperTable()[c] == c ? m_upper[size_t(i)] : m_lower[size_t(i)]));
    }
}

QStringView CompiledCyrillicTable::output(char16_t c) const {
    const int i = LetterIndex(lowerTable()[c]);
    if (i < 0)
        return {}; // never asked: such units are never Slow
    return upperTable()[c] == c ? m_upper[size_t(i)] : m_lower[size_t(i)];
}

Step CompiledCyrillicTable::step(const char16_t* text, qsizetype pos) const {
    const char16_t c = text[pos];
    Step s;
    s.unit = lowerTable()[c];
    const std::uint64_t e = m_units[c];
    if (e & piece::Slow)
        s.setResult(output(c));
    else
        s.setInline(e);
    return s;
}

namespace {

/// The last table compiled for one direction.
template <class Compiled, class Table> class LastCompiled {
public:
    std::shared_ptr<const Compiled> get(const Table& table) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_compiled || m_table != table) {
            m_compiled = std::make_shared<const Compiled>(table);
            m_table = table;
        }
        return m_compiled;
    }

private:
    std::mutex m_mutex;
    Table m_table;
    std::shared_ptr<const Compiled> m_compiled;
};

} // namespace

std::shared_ptr<const CompiledLatinTable> compiledLatin(const StandardTable& table) {
    static LastCompiled<CompiledLatinTable, StandardTable> last;
    return last.get(table);
}

std::shared_ptr<const CompiledCyrillicTable> compiledCyrillic(const StandardTable& table) {
    static LastCompiled<CompiledCyrillicTable, StandardTable> last;
    return last.get(table);
}

static bool operator!=(const AdditionalTable& a, const AdditionalTable& b) {
    return a.keys != b.keys || a.values != b.values;
}

std::shared_ptr<const CompiledAdditionalTable> compiledAdditional(const AdditionalTable& table) {
    if (std::max(table.keys.size(), table.values.size()) > KeptPairs)
        return std::make_shared<const CompiledAdditionalTable>(table);
    static LastCompiled<CompiledAdditionalTable, AdditionalTable> last;
    return last.get(table);
}

CompiledAdditionalTable::Slot CompiledAdditionalTable::keyOf(const char16_t* p, qsizetype n) {
    Slot s;
    for (qsizetype u = 0; u < std::min<qsizetype>(n, 4); ++u)
        s.head |= std::uint64_t(p[u]) << (16 * u);
    s.tail = std::uint32_t(n == 5 ? p[4] : 0) << 3 | std::uint32_t(n);
    return s;
}

namespace {
size_t slotHash(std::uint64_t head, std::uint32_t tail) {
    const std::uint64_t h = (head ^ (std::uint64_t(tail) << 40 | tail)) * 0x9E3779B97F4A7C15ULL;
    return size_t(h >> 20);
}
} // namespace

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

CompiledAdditionalTable::CompiledAdditionalTable(const AdditionalTable& table) : m_units(identityBase) {
    const qsizetype pairs = std::min(table.keys.size(), table.values.size());
    grow();
    // Only a key's first pair is ever found: only its value is kept.
    std::vector<bool> firstOfKey(size_t(pairs), false);
    m_valueStart.push_back(0);
    auto units = [](const QString& k) { return reinterpret_cast<const char16_t*>(k.utf16()); };
    for (qsizetype p = 0; p < pairs; ++p) {
        const QString& k = table.keys[p];
        // The groups of a step are never empty and never longer than five characters.
        if (k.isEmpty() || k.size() > 5)
            continue;
        if (m_valueStart.size() >= size_t(None) ||
            !insert(units(k), k.size(), std::uint32_t(m_valueStart.size() - 1)))
            continue;
        firstOfKey[size_t(p)] = true;
        const QString& v = table.values[p];
        if (m_values.size() + size_t(v.size()) >= size_t(None))
            throw std::length_error("additional table too large");
        m_values.insert(m_values.end(), units(v), units(v) + v.size());
        m_valueStart.push_back(std::uint32_t(m_values.size()));
    }
    m_values.shrink_to_fit();
    m_valueStart.shrink_to_fit();
    auto valueOf = [&](const QString& k) { return value(lookup(units(k), k.size())); };

    // Per first unit: how many distinct longer keys begin with it (counted to one past what the
    // resolver takes), and the one-character key's pair.
    std::unordered_map<char16_t, std::uint8_t> longer;
    for (qsizetype p = 0; p < pairs; ++p) {
        const QString& k = table.keys[p];
        if (k.size() >= 2 && firstOfKey[size_t(p)]) {
            std::uint8_t& n = longer[k[0].unicode()];
            n = std::uint8_t(std::min(n + 1, Candidates::Size + 1));
        }
    }
    std::unordered_map<char16_t, std::int32_t> candidateOf;
    std::vector<std::array<std::uint32_t, Candidates::Size>> lists;
    std::vector<int> listSizes;
    for (qsizetype p = 0; p < pairs; ++p) {
        const QString& k = table.keys[p];
        const char16_t first = k.isEmpty() ? 0 : k[0].unicode();
        if (k.size() == 1) {
            if (!longer.contains(first) && firstOfKey[size_t(p)])
                m_units.set(first, piece::markOdd(pack(valueOf(k))));
            continue;
        }
        if (k.size() < 2 || !firstOfKey[size_t(p)])
            continue;
        if (longer[first] > Candidates::Size) {
            m_units.set(first, piece::Slow | piece::Odd); // the resolver leaves these to step()
            continue;
        }
        const auto [it, created] = candidateOf.try_emplace(first, std::int32_t(lists.size()));
        const std::int32_t at = it->second;
        if (created) {
            lists.emplace_back();
            listSizes.push_back(0);
        }
        lists[size_t(at)][size_t(listSizes[size_t(at)]++)] = std::uint32_t(p);
    }
    m_candidates.resize(lists.size());
    for (const auto& [first, index] : candidateOf) {
        const size_t at = size_t(index);
        std::uint32_t* list = lists[at].data();
        const int size = listSizes[at];
        // Longest first, table order among keys of one length.
        std::stable_sort(list, list + size, [&](std::uint32_t x, std::uint32_t y) {
            return table.keys[x].size() > table.keys[y].size();
        });
        Candidates& c = m_candidates[at];
        const std::uint32_t single = lookup(&first, 1);
        c.single = piece::withAdvance(single != None ? pack(value(single)) : piece::unit(first), 1);
        for (int n = 0; n < size; ++n) {
            const QString& k = table.keys[list[n]];
            const qsizetype head = std::min<qsizetype>(k.size(), 4);
            c.key[n] = 0;
            for (qsizetype u2 = 0; u2 < head; ++u2)
                c.key[n] |= std::uint64_t(k[u2].unicode()) << (16 * u2);
            c.mask[n] = head == 4 ? ~std::uint64_t(0) : (std::uint64_t(1) << (16 * head)) - 1;
            c.fifth[n] = k.size() == 5 ? k[4].unicode() : 0;
            c.fifthMask[n] = k.size() == 5 ? 0xFFFF : 0;
            const std::uint64_t v = pack(valueOf(k));
            c.step[n] = (v & piece::Slow) ? piece::Slow : piece::withAdvance(v, int(k.size()));
        }
        m_units.set(first, piece::Slow | piece::Odd | std::uint64_t(at + 1));
    }
    m_units.seal();
    // A unit whose keys' second unit differs from the unit after it resolves to its single
    // step; the others that are Odd (a value of other than one unit, many keys) always take
    // the resolver.
    std::array<AsciiClasses::Unit, AsciiClasses::Units> ascii;
    for (size_t a = 0; a < ascii.size(); ++a) {
        const std::uint64_t e = m_units[char16_t(a)];
        ascii[a].single = char16_t(e);
        if (!(e & piece::Odd))
            continue;
        // Only a Slow unit's low bits number its candidates.
        const std::uint32_t g = (e & piece::Slow) ? std::uint32_t(e) : 0;
        if (g == 0 || (m_candidates[g - 1].single & piece::Slow) ||
            piece::length(m_candidates[g - 1].single) != 1) {
            ascii[a].always = true;
            continue;
        }
        const Candidates& c = m_candidates[g - 1];
        ascii[a].single = char16_t(c.single);
        for (int n = 0; n < Candidates::Size; ++n) {
            const size_t b = size_t(c.key[n] >> 16) & 0xFFFF;
            if ((c.mask[n] >> 16 & 0xFFFF) && b < ascii.size())
                ascii[a].next[b >> 6] |= std::uint64_t(1) << (b & 63);
        }
    }
    m_ascii = AsciiClasses(ascii);
    // A row of cells for each unit that the classes may mark; the others keep row 0, never read.
    // Third row 0 holds no key.
    m_asciiRow.assign(AsciiClasses::Units, 0);
    m_asciiThirds.assign(AsciiClasses::Units, 0);
    for (size_t a = 0; a < ascii.size(); ++a) {
        if (!(m_ascii.firstLo[a & 15] & m_ascii.firstHi[a >> 4]))
            continue;
        m_asciiRow[a] = std::uint16_t(m_asciiCells.size());
        const size_t at = m_asciiCells.size();
        m_asciiThirdRow.resize(at + ascii.size(), 0);
        const std::uint64_t e = m_units[char16_t(a)];
        if (ascii[a].always) {
            m_asciiCells.resize(at + ascii.size(), piece::Slow);
            continue;
        }
        if (!(e & piece::Slow)) {
            m_asciiCells.resize(at + ascii.size(), piece::withAdvance(e, 1));
            continue;
        }
        const Candidates& c = m_candidates[std::uint32_t(e) - 1];
        m_asciiCells.resize(at + ascii.size(), c.single);
        // The candidates stand longest first: a longer key's mark is made last and stays.
        for (int n = Candidates::Size - 1; n >= 0; --n) {
            if (!(c.mask[n] >> 16 & 0xFFFF))
                continue; // unused
            const size_t b = size_t(c.key[n] >> 16) & 0xFFFF;
            const size_t third = size_t(c.key[n] >> 32) & 0xFFFF;
            if (b >= ascii.size() || third >= ascii.size())
                continue; // never matches in ASCII text
            if (!(c.mask[n] >> 32)) {
                m_asciiCells[at + b] = c.step[n];
                continue;
            }
            // At most four rows a unit: the row numbers fit 16 bits.
            if (m_asciiThirdRow[at + b] == 0) {
                m_asciiThirdRow[at + b] = std::uint16_t(m_asciiThirds.size() / ascii.size());
                m_asciiThirds.resize(m_asciiThirds.size() + ascii.size(), 0);
            }
            const bool four = (c.mask[n] >> 48) || c.fifthMask[n];
            m_asciiThirds[m_asciiThirdRow[at + b] * ascii.size() + third] = four ? piece::Slow : c.step[n];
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
