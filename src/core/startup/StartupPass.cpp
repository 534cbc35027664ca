/*
 * Uses the stored Path to tell a first run from a later one and writes a different group of
 * settings for each. The caller gathers the location beforehand and passes it in, so the pass
 * itself never asks the platform where the program is. Since the first branch stores Path, the
 * next pass over the same store takes the other one.
 */
#include "startup/StartupPass.h"

#include "platform/Platform.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"

namespace startup {

namespace {

// Doubles as the read default and the first-run mark, so both uses must share one constant.
const QString NotInstall = QStringLiteral("NotInstall");

} // namespace

ProgramLocation currentProgramLocation() {
    const QString folder = platform::programFolder();
    return {folder, platform::programBaseName(), platform::symbolsFilePathIn(folder),
            platform::firstRunFileFolder(folder)};
}

StartupBranch runStartupPass(const ProgramLocation& location) {
    settings::RegSection app(settings::Company, settings::SectionApp);
    if (app.GetRegString(QStringLiteral("Path"), NotInstall) == NotInstall) {
        app.SaveRegString(QStringLiteral("Path"), location.folder);
        app.SaveRegString(QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));
        app.SaveRegString(QStringLiteral("FontBold"), 0);
        app.SaveRegString(QStringLiteral("FontItalic"), 0);
        app.SaveRegString(QStringLiteral("FontSize"), 8);
        app.SaveRegString(QStringLiteral("OpenDir"), location.fileFolder);
        app.SaveRegString(QStringLiteral("SaveDir"), location.fileFolder);
        app.sync();
        tables::SaveDefaultStandardTable();
        return StartupBranch::FirstRun;
    }
    // Rewritten on each later pass, so a moved program folder is picked up; fonts and dialog
    // folders keep their stored values.
    app.SaveRegString(QStringLiteral("Path"), location.folder);
    app.SaveRegString(QStringLiteral("ExeName"), location.baseName);
    app.SaveRegString(QStringLiteral("Symbols.ini"), location.symbolsFile);
    app.sync();
    return StartupBranch::LaterRun;
}

} // namespace startup
