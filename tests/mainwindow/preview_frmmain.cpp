#include "mainwindow/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    frmMain window;
    window.show();
    // --ru: the longer Russian captions, to see that they fit.
    if (app.arguments().contains(QStringLiteral("--ru"))) {
        window.Label1->setText(QStringLiteral("Направление:"));
        window.mnuFile->setTitle(QStringLiteral("&Файл"));
        window.mnuTranslate->setTitle(QStringLiteral("&Перевод"));
        window.mnuTablesSymbols->setTitle(QStringLiteral("&Таблицы символов"));
        window.mnuView->setTitle(QStringLiteral("В&ид"));
    }
    if (app.arguments().contains(QStringLiteral("--log")))
        window.mnuShowLog->trigger();
    if (app.arguments().contains(QStringLiteral("--run")))
        window.RunTranslation();
    return QApplication::exec();
}
