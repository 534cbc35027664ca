#pragma once

#include "files/FileError.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace mainwindow {} // namespace mainwindow
namespace widgets {
class TextBox;
} // namespace widgets
namespace mainwindow {

/// The window's message for a failed Open or Save as: names the file and, where the system gave
/// one, its reason.
QString fileErrorText(const files::FileError& error);

/// What a file dialog is asked to show.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString folder;   ///< empty: the dialog's own default folder
    QString fileName; ///< preset in the name field
    QStringList filters;
    int filterIndex = 1; ///< 1-based, preselected
};

/// What the user chose; `accepted` false when the dialog was cancelled.
struct FileDialogAnswer {
    bool accepted = false;
    QString path;
    int filterIndex = 1;
};

/// The file and font commands of the main window: New is the window's own; Open, Save as and
/// the font dialog live here, with the state the one shared dialog keeps between uses (the filter
/// chosen last, the name chosen last, the font of the last choice). Nothing here touches the
/// settings store except reading the two initial folders.
class FileCommands {
public:
    using FileDialog = std::function<FileDialogAnswer(QWidget* parent, const FileDialogRequest&)>;
    using FontDialog = std::function<bool(QWidget* parent, const QString& title, QFont& font)>;

    /// A file that cannot be opened or saved is reported in a message box with an exclamation
    /// icon over `parent`.
    FileCommands(QWidget* parent, widgets::TextBox& srcText, widgets::TextBox& endText);

    /// Seams for tests: replace the real dialogs.
    FileDialog fileDialog;
    FontDialog fontDialog;

    void open();
    /// Opens a file as Open does once the dialog has given it (a file dropped onto a box).
    void openPath(const QString& path);
    void saveAs();
    void chooseFont();

    /// The font the dialog preselects next time.
    const QFont& dialogFont() const { return m_font; }

    /// The dialog's initial folder for a stored folder value: empty (the dialog's default) when no
    /// such folder exists, as with the "No" a missing value reads as.
    static QString initialFolder(const QString& stored);

private:
    /// Shows the file dialog with the shared dialog's state; remembers the chosen filter.
    FileDialogAnswer ask(bool save, const QString& title, const QString& folderValue,
                         const QString& fileName);

    QWidget* m_parent;
    widgets::TextBox& m_src;
    widgets::TextBox& m_end;
    int m_filterIndex = 1;
    QString m_lastName;
    QFont m_font;
};

} // namespace mainwindow
