#include "tables/AdditionalTableLoader.h"

#include "tables/SymbolsFile.h"

namespace tables {

engine::AdditionalTable loadAdditionalTable(const QString& FullSymbFileName, const QString& directionEntry) {
    engine::AdditionalTable table;
    (void)readSymbolsFile(FullSymbFileName, [&](const SymbolsItem& item) {
        if (item.kind == SymbolsItemKind::Header) {
            // The plain name is tried first: a table named "A <-" answers the entry "A <-"
            // forwards, even when a table "A" exists too (both then contribute).
            if (item.name == directionEntry)
                table.AddDirection = 1;
            else if (item.name + QStringLiteral(" <-") == directionEntry)
                table.AddDirection = 2;
            else
                table.AddDirection = 0;
            return;
        }
        if (table.AddDirection == 1) {
            table.keys.append(item.source);
            table.values.append(item.target);
        } else if (table.AddDirection == 2) {
            table.keys.append(item.target);
            table.values.append(item.source);
        } else {
            return;
        }
        ++table.count;
    });
    return table;
}

} // namespace tables
