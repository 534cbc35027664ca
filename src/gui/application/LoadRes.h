#pragma once

#include "startup/UiLanguage.h"

class QWidget;
class frmAbout;

namespace LoadRes {

/// Copies the string table's texts of one language into the main window and the about window,
/// in this order: the title and Label1, the menus from left to right each followed by its items
/// (QMenu titles and QAction texts, found by objectName: mnuFile, mnuNewFile, ...), the tooltips
/// of srcText and endText, the status bar panels StBPanel5 and StBPanel6 (QLabels), then the three
/// texts of the about window. A place the main window lacks is left out with a warning. Either
/// window may be null.
void LoadCaptions(QWidget* frmMain, frmAbout* about, startup::Language language);

/// The same in the user's interface language (startup::userLanguage()).
void LoadCaptions(QWidget* frmMain, frmAbout* about);

} // namespace LoadRes
