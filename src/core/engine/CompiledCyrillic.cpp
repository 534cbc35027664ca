/*
 * Gives every UTF-16 unit a ready entry: first a default from the case tables, then the letters'
 * table values laid over it. A step reads that entry and goes back to the stored strings only for
 * a value too long to sit in it.
 */
#include "engine/CompiledCyrillic.h"

namespace engine {

namespace {

// Cyrillic to Latin for a unit that is none of the letters.
void cyrillicBase(std::uint64_t* entries) {
    const char16_t* lower = lowerTable();
    const char16_t* upper = upperTable();
    // Unchanged by upper-casing counts as capital, so a digit takes the first branch: '5' maps to
    // '5' in both tables and stays '5'.
    for (size_t c = 0; c < UnitCount; ++c)
        entries[c] = piece::unit(upper[c] == c ? upper[lower[c]] : lower[c]);
}

} // namespace

CompiledCyrillicTable::CompiledCyrillicTable(const StandardTable& table) : m_units(cyrillicBase) {
    for (int i = 0; i < LetterCount; ++i) {
        m_lower[size_t(i)] = table[size_t(i)];
        m_upper[size_t(i)] = upperSimple(table[size_t(i)]);
        for (const char16_t c : unitsLoweringTo(Letters[size_t(i)]))
            m_units.set(c, pieceOrToMatch(upperTable()[c] == c ? m_upper[size_t(i)] : m_lower[size_t(i)]));
    }
}

QStringView CompiledCyrillicTable::output(char16_t c) const {
    const int i = LetterIndex(lowerTable()[c]);
    if (i < 0)
        return {}; // never asked: such units are never ToMatch
    // The same capital test as in the constructor, so long values get the same case as inline
    // ones.
    return upperTable()[c] == c ? m_upper[size_t(i)] : m_lower[size_t(i)];
}

Step CompiledCyrillicTable::step(const char16_t* text, qsizetype pos) const {
    const char16_t c = text[pos];
    Step s;
    s.unit = lowerTable()[c];
    const std::uint64_t e = m_units[c];
    if (e & piece::ToMatch)
        s.setResult(output(c));
    else
        s.setInline(e);
    return s;
}

} // namespace engine
