#include "tables/DirectionEntries.h"

#include "tables/SymbolsFile.h"

#include <QSaveFile>

namespace tables {

LoadFileResult LoadFile(const QString& FullSymbFileName) {
    LoadFileResult result;
    const SymbolsReadStatus status = readSymbolsFile(FullSymbFileName, [&result](const SymbolsItem& item) {
        if (item.kind != SymbolsItemKind::Header)
            return;
        result.entries.append(item.name);
        result.entries.append(item.name + QStringLiteral(" <-"));
    });
    // The file is created before the message is shown, so that the message can tell the truth.
    if (status == SymbolsReadStatus::Missing)
        result.message = CreateSFile(FullSymbFileName) ? SymbolsCreatedMessage : SymbolsNotCreatedMessage;
    return result;
}

bool CreateSFile(const QString& FullSymbFileName) {
    QSaveFile file(FullSymbFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.commit();
}

} // namespace tables
