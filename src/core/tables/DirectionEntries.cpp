#include "tables/DirectionEntries.h"

#include "tables/SymbolsFile.h"

#include <QSaveFile>

namespace tables {

base::Expected<QStringList, SymbolsFileMissing> LoadFile(const QString& FullSymbFileName) {
    QStringList entries;
    const SymbolsReadStatus status = readSymbolsFile(FullSymbFileName, [&entries](const SymbolsItem& item) {
        if (item.kind != SymbolsItemKind::Header)
            return;
        entries.append(item.name);
        entries.append(item.name + QStringLiteral(" <-"));
    });
    // The file is created before the window says so, so that it can tell the truth.
    if (status == SymbolsReadStatus::Missing)
        return base::unexpected(SymbolsFileMissing{FullSymbFileName, CreateSFile(FullSymbFileName)});
    return entries;
}

bool CreateSFile(const QString& FullSymbFileName) {
    QSaveFile file(FullSymbFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.commit();
}

} // namespace tables
