#include "tables/DirectionEntries.h"

#include "tables/SymbolsFile.h"

#include <QFile>
#include <QSaveFile>

namespace tables {

base::Expected<QStringList, SymbolsFileMissing> LoadFile(const QString& FullSymbFileName,
                                                         const QString& examples) {
    QStringList entries;
    const SymbolsReadStatus status = readSymbolsFile(FullSymbFileName, [&entries](const SymbolsItem& item) {
        if (item.kind != SymbolsItemKind::Header)
            return;
        entries.append(item.name);
        entries.append(item.name + QStringLiteral(" <-"));
    });
    // QFile::copy writes a temporary file and renames it: a failed copy leaves nothing behind.
    // The copy takes the shipped file's permissions; the user's own file is the user's to edit.
    if (status == SymbolsReadStatus::Missing && !examples.isEmpty() &&
        QFile::copy(examples, FullSymbFileName)) {
        QFile::setPermissions(FullSymbFileName,
                              QFile::permissions(FullSymbFileName) | QFileDevice::WriteOwner);
        return LoadFile(FullSymbFileName);
    }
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
