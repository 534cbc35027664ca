#pragma once

#include <QDir>
#include <QString>

#include <cstddef>

/// Facts about the running program and the places it keeps its files: everything that differs
/// between Windows and other systems lives behind these functions.
namespace platform {

/// Sets the organization ("Kestrovar soft") and application ("Tavrolin") names that the per-user
/// folders are named after. Call once, after the application object exists.
void initApplicationIdentity();

/// The folder that holds the program file, in the system's own separators, without a trailing
/// separator except at a root ("C:\", "/").
QString programFolder();

/// The program file's name without its extension ("tavrolin" for tavrolin.exe).
QString programBaseName();

/// folder, then the separator unless folder already ends with it, then name. Joining "C:\" and
/// "Symbols.ini" gives "C:\Symbols.ini"; joining "C:\Tools" gives "C:\Tools\Symbols.ini".
QString joinFolderAndFile(const QString& folder, const QString& name, QChar separator = QDir::separator());

/// Whether the program may create files in folder.
bool isFolderWritable(const QString& folder);

/// Full path of the additional tables file Symbols.ini: beside the program when the program folder
/// is writable, otherwise in the per-user data folder (created when missing), so that a program
/// installed in a read-only place still has a file it can create and the user can edit.
QString symbolsFilePath();
/// The same for a program in folder (native separators).
QString symbolsFilePathIn(const QString& folder);
/// The same path as symbolsFilePath(), without creating the per-user data folder: for a program
/// that reads the file only when it is there.
QString symbolsFileLocation();

/// The example tables that the first start of an installed program copies into the user's
/// Symbols.ini: for a program in a folder it cannot write, the shipped tavrolin/Symbols.ini of
/// the data folder beside it (../share, as installed) or of the system's data folders; empty when
/// there is none, and for a program in a writable folder, which keeps its own file.
QString exampleTablesFor(const QString& folder);

/// The folder the open and save dialogs start in at the first run: the program folder when the
/// program may write there, otherwise the user's home folder.
QString firstRunFileFolder(const QString& folder);

/// Where the lock file that keeps a single running copy lives: the user's runtime folder, or the
/// temporary folder where the system has none.
QString runtimeFolder();

/// Asks the system to back the whole 2 MiB pages inside a large buffer with huge pages (Linux,
/// madvise MADV_HUGEPAGE), so writing it takes far fewer page faults; elsewhere nothing happens.
void adviseHugePages(void* data, std::size_t bytes);

/// The processors this process may run on: those of its affinity mask (as `taskset` or
/// `start /affinity` gives it; sched_getaffinity on Linux, GetProcessAffinityMask on Windows),
/// else as many as the system has (std::thread::hardware_concurrency); at least 1.
int usableCores();

} // namespace platform
