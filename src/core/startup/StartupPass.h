#pragma once

#include <QString>

namespace startup {

/// Where the running program is, as the start-up pass records it in the settings store.
struct ProgramLocation {
    QString folder;      ///< the program folder ("Path", "OpenDir", "SaveDir")
    QString baseName;    ///< the program file's name without extension ("ExeName")
    QString symbolsFile; ///< full path of Symbols.ini ("Symbols.ini")
    QString fileFolder;  ///< where the file dialogs start at the first run ("OpenDir", "SaveDir")
};

/// The location of this running program (programFolder(), programBaseName(), symbolsFilePath(),
/// firstRunFileFolder()).
ProgramLocation currentProgramLocation();

enum class StartupBranch { FirstRun, LaterRun };

/// The store writes of the start-up window's load step, run at start-up and again at shutdown.
/// Reads "Path" of section "Tavrolin" (default "NotInstall"). When that comes back as "NotInstall"
/// (never stored, empty, or spaces only) it writes, in this order, "Path", "FontName" = "MS Sans
/// Serif", "FontBold" = 0, "FontItalic" = 0, "FontSize" = 8, "OpenDir" and "SaveDir" (both the
/// file folder), then the default standard table to section "Symbols". Otherwise it writes
/// "Path", "ExeName" and "Symbols.ini". Store failures are silent; returns the branch taken.
StartupBranch runStartupPass(const ProgramLocation& location);

} // namespace startup
