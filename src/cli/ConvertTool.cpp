#include "ConvertTool.h"

#include "StreamConvert.h"
#include "dictionary/Dictionary.h"
#include "files/FileWriter.h"
#include "files/TextDocuments.h"
#include "run/TranslationRun.h"
#include "settings/Reg.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/StandardTableStore.h"
#include "tables/SymbolsFile.h"
#include "text/TextEncoding.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStringEncoder>

#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#ifndef TAVROLIN_VERSION
#define TAVROLIN_VERSION "unknown"
#endif

namespace cli {

namespace {

constexpr char Program[] = "tavrolin-convert";

/// A failure that ends the program with exit status 2 and this text.
struct Failure {
    QString text;
};

template <class T> using Step = base::Expected<T, Failure>;

base::Unexpected<Failure> failure(const QString& text) {
    return base::unexpected(Failure{text});
}

void writeLine(QIODevice& err, const QString& line) {
    err.write((line + u'\n').toUtf8());
}

QString shownName(const QString& path) {
    return path == u"-" ? QStringLiteral("standard input") : path;
}

/// The console's text for a document that could not be read or written.
QString fileErrorText(const files::FileError& e) {
    const QString name = shownName(e.path);
    switch (e.kind) {
    case files::FileErrorKind::Missing:
        return QStringLiteral("cannot read %1: %2").arg(name, qt_error_string(ENOENT));
    case files::FileErrorKind::NotAFile:
        return QStringLiteral("cannot read %1: not a regular file (give - to read standard input)").arg(name);
    case files::FileErrorKind::TooLarge:
        return QStringLiteral("%1 is larger than %2 MiB, the most that is read")
            .arg(name)
            .arg(files::maxDocumentBytes / (1024 * 1024));
    case files::FileErrorKind::CannotOpen:
    case files::FileErrorKind::CannotRead:
        return QStringLiteral("cannot read %1: %2").arg(name, e.reason);
    case files::FileErrorKind::NotText:
        return QStringLiteral("%1 is not a text file: it holds NUL characters").arg(name);
    case files::FileErrorKind::NotRtf:
        return QStringLiteral("%1 is not an RTF document").arg(name);
    case files::FileErrorKind::UnknownEncoding:
        return QStringLiteral("unknown encoding %1").arg(e.reason);
    case files::FileErrorKind::CannotWrite:
        return QStringLiteral("cannot write %1: %2").arg(name, e.reason);
    case files::FileErrorKind::UnsupportedTarget:
        return QStringLiteral("cannot write %1: a block device or a socket is never written").arg(name);
    }
    return name;
}

struct Options {
    QString direction;
    bool defaultTable = false;
    QString symbols;
    QString report;
    QString save;
    bool listDirections = false;
    QByteArray encoding;
    bool verbose = false;
    bool dictionary = false;
    QStringList inputs;
};

enum class Parsed { Run, Help, Version };

struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Print this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Print the program's name and version and exit.")};
    QCommandLineOption direction{
        {QStringLiteral("d"), QStringLiteral("direction")},
        QStringLiteral("Convert in this direction: lr (Latin to Cyrillic, the default), rl (Cyrillic to "
                       "Latin), or an entry of the --symbols file as --list-directions prints it."),
        QStringLiteral("lr|rl|ENTRY"),
        QStringLiteral("lr")};
    QCommandLineOption defaultTable{
        {QStringLiteral("t"), QStringLiteral("default-table")},
        QStringLiteral("Use the default standard table instead of the one kept in the settings.")};
    QCommandLineOption symbols{{QStringLiteral("s"), QStringLiteral("symbols")},
                               QStringLiteral("Read the additional tables from FILE (the format of "
                                              "Symbols.ini)."),
                               QStringLiteral("FILE")};
    QCommandLineOption report{{QStringLiteral("r"), QStringLiteral("report")},
                              QStringLiteral("Write the step-by-step report to FILE."),
                              QStringLiteral("FILE")};
    QCommandLineOption save{
        {QStringLiteral("o"), QStringLiteral("save")},
        QStringLiteral("Also write source and result to OUT as the window's Save as does: "
                       "RTF when OUT ends in .rtf, the two-section text file otherwise."),
        QStringLiteral("OUT")};
    QCommandLineOption listDirections{
        {QStringLiteral("l"), QStringLiteral("list-directions")},
        QStringLiteral("Print the directions the window's list would offer for the --symbols file, one a "
                       "line, and exit.")};
    QCommandLineOption encoding{{QStringLiteral("e"), QStringLiteral("encoding")},
                                QStringLiteral("Read text input in encoding NAME (such as KOI8-R, UTF-16LE, "
                                               "windows-1251) instead of detecting it."),
                                QStringLiteral("NAME")};
    QCommandLineOption dictionary{
        {QStringLiteral("D"), QStringLiteral("dictionary")},
        QStringLiteral("With -d lr: read each word as Russian written in any common way (the table, "
                       "passport, translit, BGN/PCGN, chat spelling) and keep the reading that the "
                       "installed hunspell dictionary ru_RU knows; a word it knows no reading of "
                       "converts by the table.")};
    QCommandLineOption verbose{
        QStringLiteral("verbose"),
        QStringLiteral("Print the encoding each input was read in on standard error.")};

    CommandLine() {
        parser.setApplicationDescription(QStringLiteral(
            "Converts Russian written in Latin letters to Cyrillic and back, with the same run as the "
            "Tavrolin window. Each FILE (or standard input, also for -) is converted, and the results go "
            "to standard output as UTF-8, one after the other. Plain text streams: it is converted and "
            "written as it is read, of any size; .txt and .rtf files, and all inputs with --save, are "
            "read whole as the window's Open reads them. Exit status: 0 on success, 2 on a bad argument, "
            "a file that cannot be read or written, or a NUL character in the text."));
        parser.addOptions({help, version, direction, defaultTable, symbols, report, save, listDirections,
                           encoding, dictionary, verbose});
        parser.addPositionalArgument(QStringLiteral("FILE"),
                                     QStringLiteral("Files to convert; - or none: standard input."),
                                     QStringLiteral("[FILE...]"));
    }

    /// The help text, with the program's own name in its usage line.
    QString helpText() const {
        QString text = parser.helpText();
        const qsizetype lineEnd = text.indexOf(u'\n');
        const QString usage = QStringLiteral("Usage: %1 [options] [FILE...]").arg(QLatin1String(Program));
        return lineEnd < 0 ? QString(usage + u'\n') : QString(usage + text.sliced(lineEnd));
    }
};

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
    o.dictionary = p.isSet(line.dictionary);
    o.inputs = p.positionalArguments();
    if (o.inputs.isEmpty())
        o.inputs = QStringList{QStringLiteral("-")};
    if ((p.isSet(line.symbols) && o.symbols.isEmpty()) || (p.isSet(line.report) && o.report.isEmpty()) ||
        (p.isSet(line.save) && o.save.isEmpty()))
        return failure(QStringLiteral("an empty file name was given"));
    if (p.isSet(line.encoding) && !text::isKnownEncoding(o.encoding))
        return failure(QStringLiteral("unknown encoding %1").arg(p.value(line.encoding)));
    return Parsed::Run;
}

/// Why the symbols file cannot be read, for one line of text.
QString symbolsProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return qt_error_string(ENOENT);
    if (info.isDir())
        return qt_error_string(EISDIR);
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QStringLiteral("a read failed");
}

/// The direction entries of the window's list for the symbols file: the two standard ones,
/// then two per table of the file.
Step<QStringList> directionList(const QString& symbols) {
    QStringList entries{run::NaTranslateLR, run::NaTranslateRL};
    if (symbols.isEmpty())
        return entries;
    const tables::SymbolsReadStatus status =
        tables::readSymbolsFile(symbols, [&](const tables::SymbolsItem& item) {
            if (item.kind != tables::SymbolsItemKind::Header)
                return;
            entries.append(item.name);
            entries.append(item.name + QStringLiteral(" <-"));
        });
    if (status != tables::SymbolsReadStatus::Ok)
        return failure(
            QStringLiteral("cannot read the symbols file %1: %2").arg(symbols, symbolsProblem(symbols)));
    return entries;
}

/// The run's direction entry for the --direction value.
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
                       .arg(given, symbols));
}

/// Whether the standard table was ever written to the settings store.
bool storeHasStandardTable() {
    const settings::RegSection store(settings::Company, settings::SectionSymbols);
    for (int i = 0; i < engine::LetterCount; ++i)
        if (!store.GetRegString(engine::GetLetter(i), QString()).isEmpty())
            return true;
    return false;
}

/// Writes all of the bytes; a short write goes on with the rest, so that the failure reported is
/// the one that stopped the writing, with its reason.
Step<void> writeAll(QIODevice& out, QByteArrayView bytes, const QString& what) {
    while (!bytes.isEmpty()) {
        const qint64 written = out.write(bytes.data(), bytes.size());
        if (written <= 0)
            return failure(QStringLiteral("cannot write %1: %2").arg(what, out.errorString()));
        bytes = bytes.sliced(written);
    }
    return {};
}

Step<void> writeUtf8(QIODevice& out, QStringView text, const QString& what) {
    // In slices, so a large result is never held twice in memory.
    constexpr qsizetype Slice = 1 << 20;
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (qsizetype at = 0; at < text.size(); at += Slice) {
        const QByteArray bytes = utf8.encode(text.sliced(at, std::min(Slice, text.size() - at)));
        if (Step<void> written = writeAll(out, bytes, what); !written)
            return written;
    }
    return {};
}

/// Flushes and closes the output; a failure of either is a failure to write.
Step<void> closeOutput(QIODevice& out, const QString& what) {
    auto* file = qobject_cast<QFileDevice*>(&out);
    if (file && !file->flush())
        return failure(QStringLiteral("cannot write %1: %2").arg(what, file->errorString()));
    out.close();
    if (file && file->error() != QFileDevice::NoError)
        return failure(QStringLiteral("cannot write %1: %2").arg(what, file->errorString()));
    return {};
}

/// Whether the path names the very file that the stream writes, as `--save /dev/stdout` does
/// when standard output goes to a file: that file is written through the stream, never replaced.
bool isFileOf(const QString& path, QIODevice& stream) {
#ifdef Q_OS_UNIX
    auto* file = qobject_cast<QFileDevice*>(&stream);
    struct stat named {
    }, open{};
    return file && file->handle() >= 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           ::fstat(file->handle(), &open) == 0 && S_ISREG(named.st_mode) && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
#else
    Q_UNUSED(path);
    Q_UNUSED(stream);
    return false;
#endif
}

/// Where the report or the saved document goes: a file by the save rules, or one of the
/// program's own streams when the name is that stream's file.
class Target {
public:
    Target(const QString& path, QIODevice& out, QIODevice& err) : m_path(path) {
        if (isFileOf(path, out))
            m_stream = &out;
        else if (isFileOf(path, err))
            m_stream = &err;
        else
            m_file.emplace(path, files::FileWriter::Fifo::WaitForReader);
    }
    Step<void> open() {
        if (!m_file)
            return {};
        files::FileResult<void> opened = m_file->open();
        return opened ? Step<void>() : failure(fileErrorText(opened.error()));
    }
    Step<void> write(QByteArrayView bytes) {
        if (m_stream)
            return writeAll(*m_stream, bytes, m_path);
        files::FileResult<void> written = m_file->write(bytes);
        return written ? Step<void>() : failure(fileErrorText(written.error()));
    }
    Step<void> commit() {
        if (!m_file)
            return {};
        files::FileResult<void> committed = m_file->commit();
        return committed ? Step<void>() : failure(fileErrorText(committed.error()));
    }

private:
    QString m_path;
    QIODevice* m_stream = nullptr;
    std::optional<files::FileWriter> m_file;
};

Step<void> writeUtf8(Target& target, QStringView text) {
    constexpr qsizetype Slice = 1 << 20;
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (qsizetype at = 0; at < text.size(); at += Slice) {
        const QByteArray bytes = utf8.encode(text.sliced(at, std::min(Slice, text.size() - at)));
        if (Step<void> written = target.write(bytes); !written)
            return written;
    }
    return {};
}

/// Writes the document of Save as into the target, which is then put in place.
Step<void> save(Target& target, const QString& name, QStringView source, QStringView result) {
    const int filter = name.right(4).toLower() == u".rtf" ? 2 : 1;
    Step<void> failed;
    files::writeDocument(filter, source, result, [&](QByteArrayView bytes) {
        failed = target.write(bytes);
        return failed.has_value();
    });
    if (!failed)
        return failed;
    return target.commit();
}

/// Whether the input is read whole, as Open reads it: with --save (which needs the whole
/// source beside the result), and for the ".txt" and ".rtf" files that have layouts of their own.
bool readsWhole(const Options& o, const QString& name) {
    const QString extension = name.right(4).toLower();
    return !o.save.isEmpty() || (name != u"-" && (extension == u".txt" || extension == u".rtf"));
}

/// Opens a named input to be streamed: a regular file, or a FIFO (read as standard input is, as
/// `cat` reads it). Folders, devices and sockets are refused: a device such as /dev/zero would
/// be read without end.
Step<void> openStreamed(QFile& file, const QString& name) {
    const QFileInfo info(name);
    if (!info.exists())
        return failure(fileErrorText({files::FileErrorKind::Missing, name, QString()}));
#ifdef Q_OS_UNIX
    struct stat st {};
    const bool readable = ::stat(QFile::encodeName(name).constData(), &st) == 0 &&
                          (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
#else
    const bool readable = info.isFile();
#endif
    if (!readable)
        return failure(fileErrorText({files::FileErrorKind::NotAFile, name, QString()}));
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly))
        return failure(fileErrorText({files::FileErrorKind::CannotOpen, name, file.errorString()}));
    return {};
}

/// The standard table a run converts by: the stored one, or the default one with
/// --default-table or when none was ever stored.
engine::StandardTable standardTable(const Options& o) {
    if (o.defaultTable || !storeHasStandardTable())
        return engine::defaultStandardTable();
    engine::StandardTable table;
    tables::LoadStandartSymbols(table);
    return table;
}

/// Streams one plain-text input: `out` gets the result as it is converted, the report target
/// its report.
Step<void> convertStreamed(const Options& o, const QString& direction, const QString& name, QIODevice& in,
                           QIODevice& out, QIODevice& err, std::optional<Target>& report,
                           const std::shared_ptr<dictionary::Dictionary>& dictionary) {
    QFile file;
    if (name != u"-")
        if (Step<void> opened = openStreamed(file, name); !opened)
            return opened;
    const engine::StandardTable table = standardTable(o);
    engine::AdditionalTable additional;
    if (direction != run::NaTranslateLR && direction != run::NaTranslateRL)
        additional = tables::loadAdditionalTable(o.symbols, direction);
    StreamSettings settings;
    settings.direction = direction;
    settings.table = &table;
    settings.additional = &additional;
    settings.report = report.has_value();
    if (dictionary)
        settings.words = dictionary->reader(table);
    settings.encoding = o.encoding;

    const QString stdoutName = QStringLiteral("standard output");
    Step<void> written;
    const ByteOut toOut = [&](QByteArrayView bytes) {
        written = writeAll(out, bytes, stdoutName);
        return written.has_value();
    };
    const ByteOut toReport = [&](QByteArrayView bytes) {
        written = report->write(bytes);
        return written.has_value();
    };
    const auto decided = [&](std::optional<text::TextEncoding> encoding) {
        if (o.verbose)
            writeLine(err,
                      QStringLiteral("%1: %2: %3")
                          .arg(QLatin1String(Program), shownName(name),
                               encoding ? text::encodingName(*encoding) : QString::fromLatin1(o.encoding)));
    };
    const StreamOutcome streamed = streamText(name == u"-" ? in : file, settings, toOut, toReport, decided);
    switch (streamed.end) {
    case StreamEnd::Finished:
        break;
    case StreamEnd::NotText:
        return failure(fileErrorText({files::FileErrorKind::NotText, name, QString()}));
    case StreamEnd::ReadFailed:
        return failure(fileErrorText({files::FileErrorKind::CannotRead, name, streamed.reason}));
    case StreamEnd::WriteFailed:
        return written;
    }
    // Nothing to convert: nothing was written for this input, as it held nothing.
    writeLine(err,
              streamed.totals.empty ? QStringLiteral("Нет текста для перевода...") : streamed.totals.status);
    return {};
}

Step<void> convert(const Options& o, QIODevice& in, QIODevice& out, QIODevice& err) {
    const Step<QStringList> entries = directionList(o.symbols);
    if (!entries)
        return base::unexpected(entries.error());
    const QString stdoutName = QStringLiteral("standard output");
    if (o.listDirections) {
        for (const QString& entry : *entries)
            if (Step<void> written = writeUtf8(out, QString(entry + u'\n'), stdoutName); !written)
                return written;
        return closeOutput(out, stdoutName);
    }
    const Step<QString> direction = directionEntry(o.direction, o.symbols, *entries);
    if (!direction)
        return base::unexpected(direction.error());
    std::shared_ptr<dictionary::Dictionary> dictionary;
    if (o.dictionary) {
        if (*direction != run::NaTranslateLR)
            return failure(QStringLiteral("--dictionary reads Latin words: it needs -d lr"));
        dictionary = dictionary::Dictionary::openInstalled();
        if (!dictionary)
            return failure(
                QStringLiteral("--dictionary needs the Russian hunspell dictionary ru_RU, and none "
                               "is installed (Debian: apt-get install hunspell-ru)"));
    }

    // Both targets are opened before anything is converted, so that one that cannot be written
    // is reported before any output.
    std::optional<Target> report;
    if (!o.report.isEmpty()) {
        report.emplace(o.report, out, err);
        if (Step<void> opened = report->open(); !opened)
            return opened;
    }
    std::optional<Target> saved;
    if (!o.save.isEmpty()) {
        saved.emplace(o.save, out, err);
        if (Step<void> opened = saved->open(); !opened)
            return opened;
    }
    QString savedSource;
    QString savedResult;
    files::ReadOptions reading;
    reading.encoding = o.encoding;
    reading.keepLineEnds = true;
    for (const QString& name : o.inputs) {
        if (!readsWhole(o, name)) {
            if (Step<void> converted = convertStreamed(o, *direction, name, in, out, err, report, dictionary);
                !converted)
                return converted;
            continue;
        }
        files::FileResult<files::Document> document =
            name == u"-" ? files::readDocument(in, name, reading) : files::readDocument(name, reading);
        if (!document)
            return failure(fileErrorText(document.error()));
        if (o.verbose) {
            // No encoding detected: an RTF document (it names its own code pages), or a forced one.
            const bool rtf = name != u"-" && name.right(4).toUpper() == u".RTF";
            const QString encoding = document->encoding ? text::encodingName(*document->encoding)
                                     : rtf              ? QStringLiteral("RTF document")
                                                        : QString::fromLatin1(o.encoding);
            writeLine(err,
                      QStringLiteral("%1: %2: %3").arg(QLatin1String(Program), shownName(name), encoding));
        }

        run::RunInput input;
        input.srcText = std::move(document->source);
        document = files::Document();
        input.direction = *direction;
        input.showLog = report.has_value();
        input.FullSymbFileName = o.symbols;
        input.dictionary = dictionary;
        engine::EngineState engine;
        if (o.defaultTable || !storeHasStandardTable()) {
            // Without a stored table the run converts by the default one, and stores nothing.
            input.StandardTable = engine::defaultStandardTable();
            input.tableSource = run::TableSource::AsGiven;
        }
        base::Expected<run::RunResult, run::RunError> run = run::RunTranslation(input, engine);
        if (!run)
            return failure(QStringLiteral("%1 is too large for a report: %2 characters, at most %3 are "
                                          "reported when it is read whole; leave out --report, or give "
                                          "it as plain text, which streams with a report of any size")
                               .arg(shownName(name))
                               .arg(run.error().sourceLength)
                               .arg(run.error().limit));
        run::RunResult result = std::move(run).value();
        // The source is needed again only to save it beside the result.
        if (saved)
            savedSource += input.srcText;
        input = run::RunInput();

        switch (result.outcome) {
        case run::RunOutcome::EmptySource:
            // Nothing to convert: nothing is written for this input, as it held nothing.
            writeLine(err, QStringLiteral("Нет текста для перевода..."));
            continue;
        case run::RunOutcome::TooLargeForReport: // given as the error above
        case run::RunOutcome::Stopped:
        case run::RunOutcome::Finished:
            break;
        }
        if (Step<void> written = writeUtf8(out, result.endText, stdoutName); !written)
            return written;
        if (report)
            if (Step<void> written = writeUtf8(*report, result.txtLog); !written)
                return written;
        if (saved)
            savedResult += result.endText;
        writeLine(err, result.status);
    }
    if (report)
        if (Step<void> committed = report->commit(); !committed)
            return committed;
    if (saved)
        if (Step<void> written = save(*saved, o.save, savedSource, savedResult); !written)
            return written;
    return closeOutput(out, stdoutName);
}

} // namespace

int runConvertTool(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err) {
    CommandLine line;
    Options o;
    Step<void> done;
    const Step<Parsed> parsed = parse(line, arguments, o);
    if (!parsed)
        done = base::unexpected(parsed.error());
    else if (*parsed == Parsed::Help)
        done = writeUtf8(out, line.helpText(), QStringLiteral("standard output"));
    else if (*parsed == Parsed::Version)
        done = writeUtf8(
            out, QStringLiteral("%1 %2\n").arg(QLatin1String(Program), QLatin1String(TAVROLIN_VERSION)),
            QStringLiteral("standard output"));
    else
        done = convert(o, in, out, err);
    if (done && parsed && *parsed != Parsed::Run)
        done = closeOutput(out, QStringLiteral("standard output"));
    if (done)
        return 0;
    writeLine(err, QStringLiteral("%1: %2").arg(QLatin1String(Program), done.error().text));
    writeLine(err, QStringLiteral("Try '%1 --help' for more information.").arg(QLatin1String(Program)));
    return 2;
}

} // namespace cli
