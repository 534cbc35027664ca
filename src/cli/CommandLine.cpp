#include "CommandLine.h"

#include "NativeNames.h"
#include "platform/Platform.h"
#include "run/TranslationRun.h"
#include "tables/SymbolsFile.h"
#include "text/TextDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace cli {

namespace {

/// Why the symbols file cannot be read, for one line of text: the system's reason where it
/// gives one (a link loop says so).
QString symbolsProblem(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(toNativeName(path).constData(), &st) != 0)
        return qt_error_string(errno);
    if (S_ISDIR(st.st_mode))
        return qt_error_string(EISDIR);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
#else
    const QFileInfo info(path);
    if (!info.exists())
        return qt_error_string(ENOENT);
    if (info.isDir())
        return qt_error_string(EISDIR);
    if (!info.isFile())
        return QStringLiteral("not a regular file");
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QStringLiteral("a read failed");
}

} // namespace

CommandLine::CommandLine() {
    parser.setApplicationDescription(QStringLiteral(
        "Converts Russian written in Latin letters to Cyrillic and back, with the same run as the "
        "Tavrolin window. Each FILE (or standard input, also for -) is converted, and the results go "
        "to standard output as UTF-8, one after the other. Text streams: it is converted and "
        "written as it is read, of any size; .rtf files, .txt files whose first line is the saved "
        "translation's heading \"Исходный текст:\", and all inputs with --save are read whole as "
        "the window's Open reads them. No input is ever written over. Exit status: 0 on success; 1 "
        "when an input could not be read (or holds a NUL character): it is said on standard error "
        "and skipped, the others are converted; 2 on bad usage, which stops before any output, or "
        "on an output that cannot be written."));
    parser.addOptions({help, version, direction, defaultTable, symbols, report, save, listDirections,
                       encoding, dictionary, verbose, wordCapitals});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Files to convert; - or none: standard input."),
                                 QStringLiteral("[FILE...]"));
}

QString CommandLine::helpText() const {
    QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString usage = QStringLiteral("Usage: %1 [options] [FILE...]").arg(QLatin1String(Program));
    return lineEnd < 0 ? QString(usage + u'\n') : QString(usage + text.sliced(lineEnd));
}

Step<Parsed> parse(CommandLine& line, const QStringList& arguments, Options& o) {
    QCommandLineParser& p = line.parser;
    if (!p.parse(QStringList{QString::fromLatin1(Program)} + arguments))
        return failure(p.errorText());
    if (p.isSet(line.help))
        return Parsed::Help;
    if (p.isSet(line.version))
        return Parsed::Version;
    o.direction = p.value(line.direction);
    o.defaultTable = p.isSet(line.defaultTable);
    o.symbols = p.value(line.symbols);
    o.report = p.value(line.report);
    o.save = p.value(line.save);
    o.listDirections = p.isSet(line.listDirections);
    o.encoding = p.value(line.encoding).toLatin1();
    o.verbose = p.isSet(line.verbose);
    o.wordCapitals = p.isSet(line.wordCapitals);
    o.dictionary = p.isSet(line.dictionary);
    o.inputs = p.positionalArguments();
    // Without --symbols, the user's own tables: the file the window reads, when it is there.
    if (!p.isSet(line.symbols)) {
        const QString own = platform::symbolsFileLocation();
        if (QFileInfo::exists(own))
            o.symbols = own;
    }
    if (o.inputs.isEmpty())
        o.inputs = QStringList{QStringLiteral("-")};
    if ((p.isSet(line.symbols) && o.symbols.isEmpty()) || (p.isSet(line.report) && o.report.isEmpty()) ||
        (p.isSet(line.save) && o.save.isEmpty()))
        return failure(QStringLiteral("an empty file name was given"));
    if (p.isSet(line.encoding) && !text::isKnownEncoding(o.encoding))
        return failure(QStringLiteral("unknown encoding %1").arg(p.value(line.encoding)));
    return Parsed::Run;
}

Step<QStringList> directionList(const QString& symbols) {
    QStringList entries{run::NaTranslateLR, run::NaTranslateRL};
    if (symbols.isEmpty())
        return entries;
    if (hasInvalidBytes(symbols))
        return failure(
            QStringLiteral("cannot read the symbols file %1: %2").arg(shownName(symbols), onlyInputs()));
    const tables::SymbolsReadStatus status =
        tables::readSymbolsFile(symbols, [&](const tables::SymbolsItem& item) {
            if (item.kind != tables::SymbolsItemKind::Header)
                return;
            entries.append(item.name);
            entries.append(item.name + QStringLiteral(" <-"));
        });
    if (status != tables::SymbolsReadStatus::Ok)
        return failure(QStringLiteral("cannot read the symbols file %1: %2")
                           .arg(shownName(symbols), symbolsProblem(symbols)));
    return entries;
}

Step<QString> directionEntry(const QString& given, const QString& symbols, const QStringList& entries) {
    if (given == u"lr")
        return run::NaTranslateLR;
    if (given == u"rl")
        return run::NaTranslateRL;
    if (entries.contains(given))
        return given;
    if (symbols.isEmpty())
        return failure(
            QStringLiteral("the direction \"%1\" is neither lr nor rl; a table's entry needs --symbols FILE")
                .arg(given));
    return failure(QStringLiteral("the direction \"%1\" is neither lr, rl nor an entry of %2 (see "
                                  "--list-directions)")
                       .arg(given, shownName(symbols)));
}

} // namespace cli
