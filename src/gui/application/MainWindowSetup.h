#pragma once

class frmMain;

namespace application {

/// The main window with the rest of the program plugged into its hooks: the file and font
/// commands, the table editor and viewer, the about window, the additional tables of Symbols.ini
/// in the direction list and the captions of the user's language. The secondary windows live as
/// long as the main window and are unloaded, in this order, when it closes: the viewer, the
/// editor, the about window (the report window is the main window's own).
frmMain* createMainWindow();

} // namespace application
