#include "tables/StandardTableStore.h"

#include "settings/Reg.h"

namespace tables {

namespace {

constexpr qsizetype MaxEntryLength = 3;

} // namespace

void LoadStandartSymbols(engine::StandardTable& StandardTable) {
    for (int i = 0; i < engine::LetterCount; ++i) {
        const QString value = settings::GetRegString(settings::Company, settings::SectionSymbols,
                                                     engine::GetLetter(i), QStringLiteral("No"));
        StandardTable[static_cast<size_t>(i)] = value.left(MaxEntryLength);
    }
}

void SaveStandardTable(const engine::StandardTable& StandardTable) {
    for (const int i : engine::AlphabeticalOrder)
        settings::SaveRegString(settings::Company, settings::SectionSymbols, engine::GetLetter(i),
                                StandardTable[static_cast<size_t>(i)]);
}

} // namespace tables
