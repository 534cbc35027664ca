#include "CommandLine.h"

#include "NativeNames.h"
#include "base/SystemReason.h"
#include "dictionary/KeepList.h"
#include "platform/Platform.h"
#include "run/TranslationRun.h"
#include "tables/SymbolsFile.h"
#include "text/TextDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>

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
        return base::systemReason(errno);
    if (S_ISDIR(st.st_mode))
        return base::systemReason(EISDIR);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
#else
    const QFileInfo info(path);
    if (!info.exists())
        return base::systemReason(ENOENT);
    if (info.isDir())
        return base::systemReason(EISDIR);
    if (!info.isFile())
        return QStringLiteral("not a regular file");
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return base::inUserLanguage(file.errorString());
    return QStringLiteral("a read failed");
}

/// The option of `options` named `name`, or null.
const QCommandLineOption* optionNamed(const QList<QCommandLineOption>& options, const QString& name) {
    for (const QCommandLineOption& option : options)
        if (option.names().contains(name))
            return &option;
    return nullptr;
}

/// The long name of `option` (its first name of more than one letter), else its letter.
QString longName(const QCommandLineOption& option) {
    for (const QString& name : option.names())
        if (name.size() > 1)
            return name;
    return option.names().constFirst();
}

bool takesValue(const QCommandLineOption& option) {
    return !option.valueName().isEmpty();
}

/// The long option `name` stands for: its full name, or the one option it is the start of.
Step<const QCommandLineOption*> longOption(const QList<QCommandLineOption>& options, const QString& name) {
    std::vector<const QCommandLineOption*> starting;
    for (const QCommandLineOption& option : options)
        for (const QString& each : option.names()) {
            if (each.size() < 2)
                continue;
            if (each == name)
                return &option;
            if (each.startsWith(name))
                starting.push_back(&option);
        }
    if (starting.size() == 1)
        return starting.front();
    if (starting.empty())
        return usageFailure(QStringLiteral("unrecognized option '--%1'").arg(name));
    QString possibilities;
    for (const QCommandLineOption* option : starting)
        possibilities += QStringLiteral(" '--%1'").arg(longName(*option));
    return usageFailure(
        QStringLiteral("option '--%1' is ambiguous; possibilities:%2").arg(name, possibilities));
}

} // namespace

Step<QStringList> gnuArguments(const QList<QCommandLineOption>& options, const QStringList& arguments) {
    QStringList read;
    const auto withValue = [&](const QCommandLineOption& option, const QString& value) {
        read.append(QStringLiteral("--%1=%2").arg(longName(option), value));
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--") {
            read += arguments.sliced(i);
            break;
        }
        if (argument.startsWith(u"--")) {
            const qsizetype equals = argument.indexOf(u'=');
            const QString name = argument.sliced(2, (equals < 0 ? argument.size() : equals) - 2);
            const Step<const QCommandLineOption*> option = longOption(options, name);
            if (!option)
                return base::unexpected(option.error());
            const QString full = longName(**option);
            if (!takesValue(**option)) {
                if (equals >= 0)
                    return usageFailure(QStringLiteral("option '--%1' doesn't allow an argument").arg(full));
                read.append(QStringLiteral("--") + full);
            } else if (equals >= 0) {
                withValue(**option, argument.sliced(equals + 1));
            } else if (i + 1 < arguments.size()) {
                withValue(**option, arguments[++i]);
            } else {
                return usageFailure(QStringLiteral("option '--%1' requires an argument").arg(full));
            }
            continue;
        }
        if (argument.size() < 2 || !argument.startsWith(u'-')) {
            read.append(argument);
            continue;
        }
        // Short options, one or more in a word; one that takes a value takes the rest of the
        // word, or the next word.
        for (qsizetype at = 1; at < argument.size(); ++at) {
            const QString letter = argument.sliced(at, 1);
            const QCommandLineOption* option = optionNamed(options, letter);
            if (!option)
                return usageFailure(QStringLiteral("invalid option -- '%1'").arg(letter));
            if (!takesValue(*option)) {
                read.append(QStringLiteral("--") + longName(*option));
                continue;
            }
            if (at + 1 < argument.size())
                withValue(*option, argument.sliced(at + 1));
            else if (i + 1 < arguments.size())
                withValue(*option, arguments[++i]);
            else
                return usageFailure(QStringLiteral("option requires an argument -- '%1'").arg(letter));
            break;
        }
    }
    return read;
}

QString latinName(const QString& entry) {
    run::RunInput input;
    input.srcText = entry;
    input.direction = run::NaTranslateRL;
    input.tableSource = run::TableSource::AsGiven;
    input.StandardTable = engine::defaultStandardTable();
    engine::EngineState engine;
    const base::Expected<run::RunResult, run::RunError> result = run::RunTranslation(input, engine);
    return result ? result->endText : entry;
}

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
    parser.addOptions(options());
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
    const Step<QStringList> read = gnuArguments(line.options(), arguments);
    if (!read)
        return base::unexpected(read.error());
    if (!p.parse(QStringList{QString::fromLatin1(Program)} + *read))
        return usageFailure(p.errorText());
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
    o.keep = p.value(line.keep);
    o.inputs = p.positionalArguments();
    // Without --symbols, the user's own tables: the file the window reads, when it is there;
    // else the example tables an installed window's first start would copy there.
    if (!p.isSet(line.symbols)) {
        const QString own = platform::symbolsFileLocation();
        o.symbols = QFileInfo::exists(own) ? own : platform::exampleTablesFor(platform::programFolder());
    }
    if (o.inputs.isEmpty())
        o.inputs = QStringList{QStringLiteral("-")};
    if ((p.isSet(line.symbols) && o.symbols.isEmpty()) || (p.isSet(line.report) && o.report.isEmpty()) ||
        (p.isSet(line.save) && o.save.isEmpty()) || (p.isSet(line.keep) && o.keep.isEmpty()))
        return usageFailure(QStringLiteral("an empty file name was given"));
    if (p.isSet(line.keep) && !o.dictionary)
        return usageFailure(
            QStringLiteral("--keep lists words the dictionary would convert: it needs --dictionary"));
    if (p.isSet(line.encoding) && !text::isKnownEncoding(o.encoding))
        return usageFailure(QStringLiteral("unknown encoding %1").arg(p.value(line.encoding)));
    return Parsed::Run;
}

Step<std::shared_ptr<const dictionary::KeepList>> keepList(const QString& given) {
    const QString path = given.isEmpty() ? dictionary::KeepList::standardPath() : given;
    QString why;
    std::shared_ptr<const dictionary::KeepList> list;
    if (!given.isEmpty() && !QFileInfo::exists(path))
        why = symbolsProblem(path);
    else if (!(list = dictionary::KeepList::read(path, &why)) && !QFileInfo(path).isFile())
        why = symbolsProblem(path);
    if (!list)
        return failure(QStringLiteral("cannot read the words to keep %1: %2").arg(shownName(path), why));
    return list;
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
    bool isNumber = false;
    const qsizetype number = given.toLongLong(&isNumber);
    if (isNumber && given.front().isDigit()) {
        if (number >= 1 && number <= entries.size())
            return entries[number - 1];
        return usageFailure(QStringLiteral("the direction %1 is not a number of --list-directions (1 to %2)")
                                .arg(given)
                                .arg(entries.size()));
    }
    // The Latin names are made only here, so that a run by an entry, lr or rl costs nothing more.
    QStringList named;
    for (const QString& entry : entries)
        if (latinName(entry).compare(given, Qt::CaseInsensitive) == 0 && !named.contains(entry))
            named.append(entry);
    if (named.size() == 1)
        return named.front();
    if (named.size() > 1)
        return usageFailure(
            QStringLiteral(
                "the direction \"%1\" is the Latin name of %2; give its number (see --list-directions)")
                .arg(given, named.join(QStringLiteral(", "))));
    if (symbols.isEmpty())
        return usageFailure(
            QStringLiteral("the direction \"%1\" is neither lr nor rl; a table's entry needs --symbols FILE")
                .arg(given));
    return usageFailure(QStringLiteral("the direction \"%1\" is neither lr, rl nor an entry of %2 (see "
                                       "--list-directions)")
                            .arg(given, shownName(symbols)));
}

} // namespace cli
