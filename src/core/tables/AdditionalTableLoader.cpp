#include "tables/AdditionalTableLoader.h"

#include "tables/SymbolsFile.h"

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace tables {

engine::AdditionalTable loadAdditionalTable(const QString& FullSymbFileName, const QString& directionEntry) {
    engine::AdditionalTable table;
    // Every key and value is a view of one pool of units: a table of millions of pairs would
    // otherwise hold an allocation per string, about 110 bytes a pair instead of 50.
    auto pool = std::make_shared<std::vector<char16_t>>();
    std::vector<qsizetype> ends; // the end of each string in the pool, key and value by turns
    const auto keep = [&](const QString& text) {
        const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
        pool->insert(pool->end(), units, units + text.size());
        ends.push_back(qsizetype(pool->size()));
    };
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
            keep(item.source);
            keep(item.target);
        } else if (table.AddDirection == 2) {
            keep(item.target);
            keep(item.source);
        } else {
            return;
        }
        ++table.count;
    });
    pool->shrink_to_fit();
    const QChar* units = reinterpret_cast<const QChar*>(pool->data());
    const auto view = [units](qsizetype from, qsizetype to) {
        return to > from ? QString::fromRawData(units + from, to - from) : QString(u""_s);
    };
    table.keys.reserve(table.count);
    table.values.reserve(table.count);
    qsizetype from = 0;
    for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        table.keys.append(view(from, ends[i]));
        table.values.append(view(ends[i], ends[i + 1]));
        from = ends[i + 1];
    }
    table.storage = std::move(pool);
    return table;
}

} // namespace tables
