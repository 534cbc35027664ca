#include "engine/CompiledLatin.h"

#include <algorithm>
#include <map>
#include <utility>

namespace engine {

namespace {

bool fixedRuleLetter(char16_t a) {
    return a == u'w' || a == u'x' || a == u'q';
}

// The entries of a unit that begins no entry, computed into each unit table (a shared base
// copied into it would be one more half megabyte to touch per process): the fixed rule of w, x
// and q, or the lower-cased unit, upper-cased again when it counts as a capital.
void latinBase(std::uint64_t* entries) {
    const char16_t* lower = lowerTable();
    const char16_t* upper = upperTable();
    for (size_t c = 0; c < UnitCount; ++c) {
        const char16_t a = lower[c];
        const bool capital = latinCapital(char16_t(c), upper);
        const QStringView fixed = fixedLatinRule(a, capital);
        entries[c] = piece::markToResolve(fixed.isEmpty() ? piece::unit(capital ? upper[a] : a)
                                                          : pieceOrToMatch(fixed));
    }
}

/// The letters of a letter's entry: small | capital << 16.
std::uint32_t entryLetters(int index) {
    const char16_t small = Letters[size_t(index)];
    return std::uint32_t(small) | std::uint32_t(upperTable()[small]) << 16;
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

/// The entries of one to three characters that may match, each by the ids of its characters.
struct CompiledLatinTable::Entries {
    struct Entry {
        size_t a, b, c;
        int length;
        int index;
    };
    std::vector<Entry> list;
    std::vector<char16_t> idUnits; // the unit of each id, from 1

    explicit Entries(const StandardTable& table) {
        for (int i = 0; i < LetterCount; ++i) {
            const QString& e = table[static_cast<size_t>(i)];
            // An empty entry, or one longer than three characters, can never equal a group; one
            // that begins with w, x or q never matches, as their fixed rule comes first.
            if (e.isEmpty() || e.size() > 3 || fixedRuleLetter(e[0].unicode()))
                continue;
            const size_t a = idOf(e[0].unicode());
            const size_t b = e.size() >= 2 ? idOf(e[1].unicode()) : 0;
            const size_t c = e.size() == 3 ? idOf(e[2].unicode()) : 0;
            list.push_back({a, b, c, int(e.size()), i});
        }
    }

private:
    size_t idOf(char16_t u) {
        const auto at = std::find(idUnits.begin(), idUnits.end(), u);
        if (at != idUnits.end())
            return size_t(at - idUnits.begin()) + 1;
        idUnits.push_back(u);
        return idUnits.size();
    }
};

CompiledLatinTable::CompiledLatinTable(const StandardTable& table)
    : m_id(new std::uint8_t[UnitCount]()), m_units(latinBase) {
    const Entries entries(table);
    giveIds(entries);
    fillCells(entries);
    buildResolverSteps();
    layFirstUnits(entries);
    m_units.seal();
    buildAsciiClasses();
    buildAsciiCells();
}

void CompiledLatinTable::giveIds(const Entries& entries) {
    // Groups are lower-cased before they are compared, so a text unit takes the id of its lower
    // case; a unit of an entry that is no lower case gets no text unit and never matches.
    for (size_t id = 1; id <= entries.idUnits.size(); ++id)
        for (const char16_t u : unitsLoweringTo(entries.idUnits[id - 1]))
            m_id[u] = std::uint8_t(id);
    m_stride = entries.idUnits.size() + 1;
}

void CompiledLatinTable::fillCells(const Entries& entries) {
    m_singleCells.assign(m_stride, 0);
    m_pairCells.assign(m_stride * m_stride, 0);
    m_thirdCells.assign(m_stride, 0); // row 0: no pair, no third
    // In index order, never replacing a cell.
    for (const Entries::Entry& e : entries.list) {
        if (e.length == 1) {
            if (m_singleCells[e.a] == 0)
                m_singleCells[e.a] = entryLetters(e.index);
            continue;
        }
        std::uint64_t& cell = m_pairCells[e.a * m_stride + e.b];
        if (e.length == 2) {
            if (!(cell & paircell::HasTwo))
                cell |= paircell::HasTwo | entryLetters(e.index);
            continue;
        }
        if ((cell >> paircell::RowShift) == 0) {
            cell |= std::uint64_t(m_thirdCells.size()) << paircell::RowShift;
            m_thirdCells.resize(m_thirdCells.size() + m_stride, 0);
        }
        std::uint32_t& third = m_thirdCells[size_t(cell >> paircell::RowShift) + e.c];
        if (third == 0)
            third = entryLetters(e.index);
    }
}

void CompiledLatinTable::buildResolverSteps() {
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
}

void CompiledLatinTable::layFirstUnits(const Entries& entries) {
    const size_t pairs = m_stride * m_stride;
    std::vector<bool> multi(m_stride, false);
    for (const Entries::Entry& e : entries.list)
        if (e.length > 1)
            multi[e.a] = true;
    for (size_t id = 1; id < m_stride; ++id) {
        const std::uint32_t single = m_singleCells[id];
        if (!single && !multi[id])
            continue;
        const char16_t a = entries.idUnits[id - 1];
        for (const char16_t c : unitsLoweringTo(a)) {
            const bool capital = latinCapital(c);
            const char16_t fallback = single    ? char16_t(capital ? single >> 16 : single)
                                      : capital ? m_upper[a]
                                                : a;
            if (multi[id])
                m_units.set(c, piece::ToMatch | piece::ToResolve | (capital ? piece::Capital : 0) |
                                   piece::unit(fallback) |
                                   std::uint64_t((capital ? pairs : 0) + id * m_stride)
                                       << paircell::UnitRowShift);
            else
                m_units.set(c, piece::unit(fallback));
        }
    }
}

void CompiledLatinTable::buildAsciiClasses() {
    // A ToMatch unit followed by a unit that begins no pair with it resolves to its fallback; x
    // and q, ToResolve for their two units, always take the resolver.
    m_ascii = AsciiClasses::of(m_units, [this](std::uint64_t e, AsciiClasses::Unit& unit) {
        if (!(e & piece::ToMatch)) {
            unit.always = true;
            return;
        }
        const size_t row = size_t(e >> paircell::UnitRowShift) & 0xFFFF;
        for (size_t b = 0; b < AsciiClasses::Units; ++b)
            if (m_pairSteps[row + m_id[b]] != 0)
                unit.mayContinueWith(b);
    });
}

void CompiledLatinTable::buildAsciiCells() {
    static_assert((2 * LetterCount + 1) * (3 * LetterCount + 1) <= 0x10000,
                  "a third row's offset fits its 16 bits");
    m_asciiRow = m_ascii.cellRows();
    m_asciiThirds.assign(m_stride, 0); // row 0: no third
    // By the offset of the row of third steps and the cell that reaches it: one cell reaches
    // each such row, so there are at most as many of these rows, and their offsets fit the
    // same bits.
    std::map<std::pair<size_t, std::uint64_t>, size_t> asciiThirdRow;
    for (size_t a = 0; a < AsciiClasses::Units; ++a) {
        if (!m_ascii.mayMark(a))
            continue;
        const std::uint64_t e = m_units[char16_t(a)];
        const std::uint64_t alone = piece::withAdvance(e & (paircell::LettersMask | piece::LengthMask), 1);
        const size_t row = size_t(e >> paircell::UnitRowShift) & 0xFFFF;
        for (size_t b = 0; b < AsciiClasses::Units; ++b) {
            const std::uint64_t p = (e & piece::ToMatch) ? m_pairSteps[row + m_id[b]] : 0;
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

char16_t CompiledLatinTable::matcherStep(const char16_t* text, qsizetype length, qsizetype pos,
                                         std::uint64_t e, qsizetype& advance) const {
    qsizetype nominal = 1;
    const std::uint32_t letters = find(text, length, pos, nominal);
    if (!letters) {
        advance = 1;
        return char16_t(e);
    }
    advance = std::min(nominal, length - pos);
    return char16_t((e & piece::Capital) ? letters >> 16 : letters);
}

} // namespace engine
