#include "app/Application.h"
#include "app/StringTable.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace {

// PLACEHOLDER until frmMain is merged: replace this function with `[] { return new frmMain; }`
// in main() below, and delete it.
QWidget* makePlaceholderMainWindow() {
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("frmMain"));
    auto* label = new QLabel(QStringLiteral("frmMain placeholder"), window);
    label->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(label);
    window->resize(576, 352);
    window->setWindowTitle(app::LoadResString(101, app::userLanguage()));
    return window;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qtApp(argc, argv);
    app::Application application(makePlaceholderMainWindow);
    return application.run();
}
