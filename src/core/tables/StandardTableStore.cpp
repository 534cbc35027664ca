/*
 * Moves the standard table between memory and the settings store, one value per letter with the
 * letter itself as the key. Loading limits each entry's length while saving does not, so a longer
 * entry comes back shortened.
 */
#include "tables/StandardTableStore.h"

#include "settings/Reg.h"

namespace tables {

namespace {

constexpr qsizetype MaxEntryLength = 3;

} // namespace

void LoadStandartSymbols(engine::StandardTable& StandardTable) {
    // One opening for all 33 letters: each opening parses the section's whole file.
    const settings::RegSection store(settings::Company, settings::SectionSymbols);
    for (int i = 0; i < engine::LetterCount; ++i) {
        const QString value = store.GetRegString(engine::GetLetter(i), QStringLiteral("No"));
        StandardTable[static_cast<size_t>(i)] = value.left(MaxEntryLength);
    }
}

void SaveStandardTable(const engine::StandardTable& StandardTable) {
    settings::RegSection store(settings::Company, settings::SectionSymbols);
    // The order affects only the sequence of writes: i is still the letter's own index in the
    // table.
    for (const int i : engine::AlphabeticalOrder)
        store.SaveRegString(engine::GetLetter(i), StandardTable[static_cast<size_t>(i)]);
    store.sync();
}

} // namespace tables
