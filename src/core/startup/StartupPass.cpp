#include "startup/StartupPass.h"

#include "platform/Platform.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"

namespace app {

namespace {

const QString NotInstall = QStringLiteral("NotInstall");

} // namespace

ProgramLocation currentProgramLocation() {
    return {programFolder(), programBaseName(), symbolsFilePath()};
}

StartupBranch runStartupPass(const ProgramLocation& location) {
    if (GetRegString(Company, SectionApp, QStringLiteral("Path"), NotInstall) == NotInstall) {
        SaveRegString(Company, SectionApp, QStringLiteral("Path"), location.folder);
        SaveRegString(Company, SectionApp, QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));
        SaveRegString(Company, SectionApp, QStringLiteral("FontBold"), 0);
        SaveRegString(Company, SectionApp, QStringLiteral("FontItalic"), 0);
        SaveRegString(Company, SectionApp, QStringLiteral("FontSize"), 8);
        SaveRegString(Company, SectionApp, QStringLiteral("OpenDir"), location.folder);
        SaveRegString(Company, SectionApp, QStringLiteral("SaveDir"), location.folder);
        tables::SaveDefaultStandardTable();
        return StartupBranch::FirstRun;
    }
    SaveRegString(Company, SectionApp, QStringLiteral("Path"), location.folder);
    SaveRegString(Company, SectionApp, QStringLiteral("ExeName"), location.baseName);
    SaveRegString(Company, SectionApp, QStringLiteral("Symbols.ini"), location.symbolsFile);
    return StartupBranch::LaterRun;
}

} // namespace app
