#include "application/Application.h"
#include "application/MainWindowSetup.h"
#include "mainwindow/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication qtApp(argc, argv);
    application::Application application([] { return application::createMainWindow(); });
    return application.run();
}
