#include "engine/UnitTable.h"

#include "engine/Alphabet.h"

#include <vector>

namespace engine {

UnitTable::UnitTable(void (*base)(std::uint64_t* entries)) : m_data(new std::uint64_t[UnitCount]) {
    base(m_data.get());
}

void UnitTable::seal() {
    m_oneUnitSteps.reset(new char16_t[UnitCount]);
    std::vector<bool> given(UnitCount, false);
    for (size_t c = 0; c < UnitCount; ++c)
        if (!(m_data[c] & piece::ToResolve))
            given[char16_t(m_data[c])] = true;
    // The units that are not ToResolve give fewer than 65,536 values when any unit is ToResolve; when none
    // is, the mark is never compared against.
    size_t mark = 0;
    while (mark + 1 < UnitCount && given[mark])
        ++mark;
    m_resolveMark = char16_t(mark);
    for (size_t c = 0; c < UnitCount; ++c)
        m_oneUnitSteps[c] = (m_data[c] & piece::ToResolve) ? m_resolveMark : char16_t(m_data[c]);
}

} // namespace engine
