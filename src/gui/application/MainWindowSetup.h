#pragma once

#include <QStringList>

class frmMain;

namespace application {

/// The main window with the rest of the program plugged into its hooks: the file and font
/// commands, the table editor and viewer, the about window, the additional tables of Symbols.ini
/// in the direction list and the captions of the user's language. The secondary windows live as
/// long as the main window and are unloaded, in this order, when it closes: the viewer, the
/// editor, the about window (the report window is the main window's own).
/// `files`, given on the command line, are opened as Open opens them once the window is up: the
/// first into the source box; the window holds one translation, so the others are named in a
/// message as not opened.
frmMain* createMainWindow(const QStringList& files = {});

/// The files among the program's arguments (without the program's name): every argument that
/// is not an option, and each one after "--"; relative names are taken from the current folder.
QStringList filesOfCommandLine(const QStringList& arguments);

} // namespace application
