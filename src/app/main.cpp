#include "application/Application.h"
#include "application/MainWindowSetup.h"
#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

/// Answers --help and --version (-h, -v) on standard output, before any window system is
/// touched, so they work without a display. Returns true when it answered. Every other argument,
/// unknown ones included, is left to the program, which ignores them as it always has.
bool answerInformationOptions(int& argc, char* argv[]) {
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVROLIN_VERSION));
    QCommandLineParser parser;
    // Qt's own options ("-reverse", "-platform") must stay whole words, not clusters of -v or -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Tavrolin converts Russian typed in Latin letters to Cyrillic and back, in a window.\n"
                       "The console converter is tavrolin-convert."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the program's name and version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // Unknown options only make parse() report an error; the known ones are still recognised.
    parser.parse(QCoreApplication::arguments());
    QString text;
    if (parser.isSet(help))
        text = parser.helpText();
    else if (parser.isSet(version))
        text = QStringLiteral("tavrolin ") + QCoreApplication::applicationVersion() + u'\n';
    else
        return false;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (answerInformationOptions(argc, argv))
        return 0;
    QApplication qtApp(argc, argv);
    application::Application application([] { return application::createMainWindow(); });
    return application.run();
}
