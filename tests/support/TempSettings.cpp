#include "TempSettings.h"

#include "settings/Reg.h"

#include <QFileInfo>
#include <QSettings>

TempSettings::TempSettings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

TempSettings::~TempSettings() = default;

bool TempSettings::sectionExists(const QString& section) const {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, settings::Company, section);
    return QFileInfo::exists(s.fileName());
}
