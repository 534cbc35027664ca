#pragma once

#include "base/Expected.h"

#include <QString>
#include <QStringList>

namespace tables {

/// Symbols.ini was not in its folder at start-up; the window says so.
struct SymbolsFileMissing {
    QString path;
    bool createdEmpty = false; ///< an empty file has been created in its place
};

/// Reads the direction entries to append after the two fixed ones, in file order: per header
/// item its name, then the name followed by " <-". A repeated name repeats its entries. When
/// the file is missing from its folder and `examples` names a file, copies that file into its
/// place and reads the copy: nothing is missing then. Otherwise (no examples, or the copy
/// failed) a missing file is created empty (CreateSFile), and the error says whether that worked,
/// before the window tells the user. Any other failure keeps the entries read before it, as a
/// value; no file is created then.
base::Expected<QStringList, SymbolsFileMissing> LoadFile(const QString& FullSymbFileName,
                                                         const QString& examples = QString());

/// Creates the file with no content (zero bytes), replacing any file of that name. Returns
/// whether it worked; a failed creation leaves an existing file as it was.
bool CreateSFile(const QString& FullSymbFileName);

} // namespace tables
