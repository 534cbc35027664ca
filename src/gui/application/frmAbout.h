#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

/// The about window: what the program is for and who made it. Its three texts come from the
/// string table (LoadRes::LoadCaptions); it is hidden, not destroyed, by its button, so it keeps
/// them between openings. Show it with exec() or open(): it is modal.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    /// Sets the purpose text (Label), the author line (Text2) and the contact line (Text1).
    void setTexts(const QString& purpose, const QString& author, const QString& contact);

    QLabel* Label;
    QLineEdit* Text2;
    QLineEdit* Text1;
    QPushButton* Command1;

protected:
    void showEvent(QShowEvent* event) override;
};
