#pragma once

#include "engine/StandardTable.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tablewindows {

/// The standard table editor. Its 33 boxes show and edit the working table that the main
/// window owns: a typed change goes into the table at once, and each showing puts the table
/// (as the last load left it) back into the boxes. Closing writes all 33 entries to the
/// settings store unchanged and hides the window, which keeps its boxes.
///
/// There is no close button in the title bar. Escape and the platform's close command (Alt+F4)
/// do exactly what cmdClose does.
class frmTableSymbols : public QDialog {
    Q_OBJECT
public:
    /// `table` must outlive the window. Give the main window as parent, so that the editor
    /// stays out of the taskbar and above its owner.
    explicit frmTableSymbols(engine::StandardTable& table, QWidget* parent = nullptr);

    /// Puts the working table into the boxes. An entry longer than three characters (never the
    /// case after a load) is cut in the table too, so that the table is what the boxes show.
    void refresh();

    /// What cmdClose does: writes the 33 entries in alphabetical order and hides the window.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    engine::StandardTable& m_table;

    QGroupBox* frTable;
    std::array<QLabel*, engine::LetterCount> lbl{};
    std::array<QLineEdit*, engine::LetterCount> st{};
    QPushButton* cmdClose;
};

} // namespace tablewindows
