#pragma once

#include "tables/AddSymbolsModel.h"

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace tablewindows {

/// The additional symbols viewer: the table names of Symbols.ini in cmbNa and the pairs of the
/// chosen table, twelve rows at a time. It reads the file itself when it is created (the first
/// reading) and at each table switch; nothing in it can be edited.
///
/// Lifetime: cmdClose and Escape hide the window, which keeps its list, rows and scroll
/// position. The close button in the title bar unloads it: the window deletes itself
/// (deleteLater, also safe while it runs modally in exec()), so the owner should hold it in a
/// QPointer and create it anew, running the first reading again, when that has become null.
/// (Qt::WA_DeleteOnClose would not do: exec() then deletes the window at every ending.)
class frmAddSymbols : public QDialog {
    Q_OBJECT
public:
    /// Creates the window and runs the first reading of the file. When the file is missing,
    /// warns with "Файл с символами не найден" in a message box with an exclamation icon
    /// (parented to `parent`, as the window is not shown yet).
    explicit frmAddSymbols(const QString& FullSymbFileName, QWidget* parent = nullptr);

    const tables::AddSymbolsModel& model() const { return m_model; }

    /// Escape: hides, as cmdClose does. (QDialog's own would delete the window.)
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void tableChosen(int index);
    void showRows();
    void updateScrollRange();
    void warnIfMissing(tables::SymbolsReadStatus status, QWidget* parent);

    QString m_fileName;
    tables::AddSymbolsModel m_model;
    bool m_placed = false;

    QComboBox* cmbNa;
    std::array<QLineEdit*, tables::AddSymbolsModel::RowCount> srcS{};
    std::array<QLabel*, tables::AddSymbolsModel::RowCount> lblRavno{};
    std::array<QLineEdit*, tables::AddSymbolsModel::RowCount> endS{};
    QScrollBar* ScrollS;
    QPushButton* cmdClose;
};

} // namespace tablewindows
