#include "mainwindow/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>

namespace {

/// A dark palette for Fusion, as dark desktop themes give it.
QPalette darkPalette() {
    QPalette p;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x23, 0x23, 0x23);
    const QColor text(0xe8, 0xe8, 0xe8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::Dark, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return p;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // --dark: Fusion with a dark palette, to see that the toolbar and the rule read there.
    if (app.arguments().contains(QStringLiteral("--dark"))) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(darkPalette());
    }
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
