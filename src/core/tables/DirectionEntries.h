#pragma once

#include <QString>
#include <QStringList>

namespace tables {

/// What the main window does with Symbols.ini at start-up.
struct LoadFileResult {
    /// The direction entries to append after the two fixed ones, in file order: per header
    /// item its name, then the name followed by " <-". A repeated name repeats its entries.
    QStringList entries;
    /// A text to show in a message box (no icon, OK, titled "Tavrolin"), or empty for none.
    QString message;
};

/// Shown when the file was missing and an empty one has been created.
inline const QString SymbolsCreatedMessage = QStringLiteral("Файл Symbols.ini не найден, создан пустой файл");
/// Shown when the file was missing and creating it failed (a read-only folder).
inline const QString SymbolsNotCreatedMessage =
    QStringLiteral("Файл Symbols.ini не найден, создать пустой файл не удалось");

/// Reads the direction entries of every header item of the file. When the file is missing
/// from its folder, creates it empty (CreateSFile) and returns the message that says whether
/// that worked; the entries are then empty. Any other failure gives no message and keeps the
/// entries read before it; no file is created.
LoadFileResult LoadFile(const QString& FullSymbFileName);

/// Creates the file with no content (zero bytes), replacing any file of that name. Returns
/// whether it worked; a failed creation leaves an existing file as it was.
bool CreateSFile(const QString& FullSymbFileName);

} // namespace tables
