/*
 * Keeps the selection shortcut and the close-to-tray switch as text in the settings store, cutting
 * a shortcut to its first combination both when it is stored and when it is read.
 */
#include "selection/ShortcutSetting.h"

#include "settings/Reg.h"

namespace selection {

namespace {

// A cleared shortcut needs a word of its own, since an empty text would read back as
// DefaultShortcut.
const QString NoShortcut = QStringLiteral("None");

} // namespace

QKeySequence storedShortcut() {
    const QString text = settings::GetRegString(settings::Company, settings::SectionApp, ShortcutSettingName,
                                                DefaultShortcut.toString(QKeySequence::PortableText));
    if (text == NoShortcut)
        return {};
    const QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown)
        return DefaultShortcut;
    // A stored "Ctrl+K, Ctrl+C" gives Ctrl+K alone.
    return QKeySequence(keys[0]);
}

void storeShortcut(const QKeySequence& keys) {
    settings::SaveRegString(settings::Company, settings::SectionApp, ShortcutSettingName,
                            keys.isEmpty() ? NoShortcut
                                           : QKeySequence(keys[0]).toString(QKeySequence::PortableText));
}

bool storedCloseToTray() {
    return settings::GetRegString(settings::Company, settings::SectionApp, CloseToTraySettingName, 0) ==
           QLatin1String("1");
}

void storeCloseToTray(bool on) {
    settings::SaveRegString(settings::Company, settings::SectionApp, CloseToTraySettingName, on ? 1 : 0);
}

} // namespace selection
