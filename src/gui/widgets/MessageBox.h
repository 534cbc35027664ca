#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QWidget;

namespace widgets {

/// Every message box of the program goes through here: one OK button, the application title
/// "Tavrolin", an optional icon. Tests record the boxes instead of showing them.
class MessageBox {
public:
    struct Shown {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    /// Shows text modally over parent (nullptr: no parent) and returns when it is closed; while a
    /// recorder is set, appends it there and returns at once.
    static void show(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);

    /// Tests: record every box into `into` instead of showing it; nullptr shows them again.
    static void recordInstead(QList<Shown>* into);

private:
    static QList<Shown>* s_recorder;
};

} // namespace widgets
