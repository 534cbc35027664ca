#include "startup/StartupPass.h"

#include "platform/Platform.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"

namespace startup {

namespace {

const QString NotInstall = QStringLiteral("NotInstall");

} // namespace

ProgramLocation currentProgramLocation() {
    return {platform::programFolder(), platform::programBaseName(), platform::symbolsFilePath()};
}

StartupBranch runStartupPass(const ProgramLocation& location) {
    if (settings::GetRegString(settings::Company, settings::SectionApp, QStringLiteral("Path"), NotInstall) ==
        NotInstall) {
        settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("Path"),
                                location.folder);
        settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("FontName"),
                                QStringLiteral("MS Sans Serif"));
        settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("FontBold"), 0);
        settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("FontItalic"), 0);
        settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("FontSize"), 8);
        settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("OpenDir"),
                                location.folder);
        settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("SaveDir"),
                                location.folder);
        tables::SaveDefaultStandardTable();
        return StartupBranch::FirstRun;
    }
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("Path"), location.folder);
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("ExeName"),
                            location.baseName);
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("Symbols.ini"),
                            location.symbolsFile);
    return StartupBranch::LaterRun;
}

} // namespace startup
