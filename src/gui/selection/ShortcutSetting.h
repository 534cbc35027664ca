#pragma once

#include <QKeySequence>
#include <QString>

namespace selection {

/// The selection command's shortcut in the settings store: value "SelectionShortcut" of section
/// "Tavrolin", in Qt's portable spelling ("Shift+Pause"), "None" for no shortcut.
inline const QString ShortcutSettingName = QStringLiteral("SelectionShortcut");
/// The shortcut of a first start.
inline const QKeySequence DefaultShortcut{Qt::SHIFT | Qt::Key_Pause};

/// The stored shortcut; DefaultShortcut when none is stored or it cannot be read; empty for "None".
QKeySequence storedShortcut();
/// Stores `keys` (only its first combination; empty stores "None").
void storeShortcut(const QKeySequence& keys);

/// Whether closing the main window keeps the program running in the notification area: value
/// "CloseToTray" of section "Tavrolin", "1" or "0", off by default.
inline const QString CloseToTraySettingName = QStringLiteral("CloseToTray");
bool storedCloseToTray();
void storeCloseToTray(bool on);

} // namespace selection
