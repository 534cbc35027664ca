/*
 * Sends each message either to a modal box or to the list being recorded into.
 */
#include "widgets/MessageBox.h"

namespace widgets {

// Not owned: the list must outlive the recording.
QList<MessageBox::Shown>* MessageBox::s_recorder = nullptr;

void MessageBox::show(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    if (s_recorder) {
        s_recorder->append({text, icon});
        return;
    }
    QMessageBox box(icon, QStringLiteral("Tavrolin"), text, QMessageBox::Ok, parent);
    box.exec();
}

void MessageBox::recordInstead(QList<Shown>* into) {
    s_recorder = into;
}

} // namespace widgets
