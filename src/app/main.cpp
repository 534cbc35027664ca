#include "application/Application.h"
#include "application/MainWindowSetup.h"
#include "application/SelectionService.h"
#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

/// Answers --help and --version (-h, -v) on standard output, before any window system is
/// touched, so they work without a display. Returns true when it answered. Every other argument
/// is left to the program: the files it opens, and unknown options, which it ignores as it
/// always has.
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
    parser.addOption(
        {QStringLiteral("convert-selection"),
         QStringLiteral("Convert the text selected in the focused program where it stands, by the "
                        "running copy when one runs, and exit.")});
    parser.addOption(
        {QStringLiteral("hidden"),
         QStringLiteral("Start without a window, in the notification area where there is one.")});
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

/// The line said when no window system can be opened, instead of Qt's abort with its advice to
/// reinstall the program.
QString noDisplayText() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("tavrolin: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                              "not set); start it in a desktop session");
    return QStringLiteral("tavrolin: the window system could not be opened (DISPLAY \"%1\", WAYLAND_DISPLAY "
                          "\"%2\", QT_QPA_PLATFORM \"%3\")")
        .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
             QString::fromLocal8Bit(platform));
}

/// Qt's messages while the application object opens the window system: held back, so that a
/// failure gives one line; passed on once it is open.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};
QList<HeldMessage>* g_held = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QByteArray line = noDisplayText().toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_held->append({type, context.file, context.line, context.function, context.category, text});
}

std::unique_ptr<QApplication> openWindowSystem(int& argc, char* argv[]) {
    QList<HeldMessage> held;
    g_held = &held;
    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    g_held = nullptr;
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                         m.function.isNull() ? nullptr : m.function.constData(),
                                         m.category.isNull() ? nullptr : m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    return app;
}

} // namespace

int main(int argc, char* argv[]) {
    if (answerInformationOptions(argc, argv))
        return 0;
    const std::unique_ptr<QApplication> qtApp = openWindowSystem(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().sliced(1);
    const QStringList options = arguments.mid(0, arguments.indexOf(QStringLiteral("--")));
    if (options.contains(QStringLiteral("--convert-selection")))
        return application::convertSelectionCommand();
    application::Application::Options startOptions;
    startOptions.hidden = options.contains(QStringLiteral("--hidden"));
    const QStringList files = application::filesOfCommandLine(arguments);
    application::Application application([files] { return application::createMainWindow(files); },
                                         startOptions);
    return application.run();
}
