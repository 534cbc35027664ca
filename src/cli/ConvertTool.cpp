#include "ConvertTool.h"

#include "NativeNames.h"
#include "StreamConvert.h"
#include "dictionary/Dictionary.h"
#include "files/FileWriter.h"
#include "files/TextDocuments.h"
#include "platform/Platform.h"
#include "run/TranslationRun.h"
#include "settings/Reg.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/StandardTableStore.h"
#include "tables/SymbolsFile.h"
#include "text/TextEncoding.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef TAVROLIN_VERSION
#define TAVROLIN_VERSION "unknown"
#endif

namespace cli {

namespace {

constexpr char Program[] = "tavrolin-convert";

/// A failure with this text: of one input, which is then skipped (exit status 1 at the end), or
/// of the whole run, which ends it with exit status 2.
struct Failure {
    QString text;
    bool skipsInput = false;
};

template <class T> using Step = base::Expected<T, Failure>;

base::Unexpected<Failure> failure(const QString& text) {
    return base::unexpected(Failure{text});
}

/// A failure to read one input: it is said and skipped, and the others are converted.
base::Unexpected<Failure> inputFailure(const QString& text) {
    return base::unexpected(Failure{text, true});
}

/// Writes one line of text; the file names in it come out as the system's bytes.
void writeLine(QIODevice& err, const QString& line) {
    err.write(toNativeName(line + u'\n'));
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
    bool wordCapitals = false;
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
                       "Latin), or an entry of the tables file as --list-directions prints it."),
        QStringLiteral("lr|rl|ENTRY"),
        QStringLiteral("lr")};
    QCommandLineOption defaultTable{
        {QStringLiteral("t"), QStringLiteral("default-table")},
        QStringLiteral("Use the default standard table instead of the one kept in the settings.")};
    QCommandLineOption symbols{{QStringLiteral("s"), QStringLiteral("symbols")},
                               QStringLiteral("Read the additional tables from FILE (the format of "
                                              "Symbols.ini); without it, the Symbols.ini the Tavrolin "
                                              "window reads, when there is one."),
                               QStringLiteral("FILE")};
    QCommandLineOption report{
        {QStringLiteral("r"), QStringLiteral("report")},
        QStringLiteral("Write the step-by-step report to FILE (after each result when it is the "
                       "file standard output goes to)."),
        QStringLiteral("FILE")};
    QCommandLineOption save{
        {QStringLiteral("o"), QStringLiteral("save")},
        QStringLiteral("Also write source and result to OUT as the window's Save as does: "
                       "RTF when OUT ends in .rtf, the two-section text file otherwise."),
        QStringLiteral("OUT")};
    QCommandLineOption listDirections{
        {QStringLiteral("l"), QStringLiteral("list-directions")},
        QStringLiteral("Print the directions the window's list would offer for the tables file, one a "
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
        QStringLiteral("Print the encoding each input was read in and the status line of its "
                       "conversion on standard error; without it a conversion prints nothing there.")};
    QCommandLineOption wordCapitals{
        QStringLiteral("word-capitals"),
        QStringLiteral("Write a capital Cyrillic letter that becomes several Latin letters by the case of "
                       "its word: ZH in a word in capitals, Zh in any other.")};

    CommandLine() {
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

/// Why a name that is not valid UTF-8 is refused where it is.
QString onlyInputs() {
    return QStringLiteral("a name that is not valid UTF-8 is taken only for text inputs");
}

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

/// The direction entries of the window's list for the symbols file: the two standard ones,
/// then two per table of the file.
Step<QStringList> directionList(const QString& symbols) {
    QStringList entries{run::NaTranslateLR, run::NaTranslateRL};
    if (symbols.isEmpty())
        return entries;
    if (hasInvalidBytes(symbols))
        return failure(QStringLiteral("cannot read the symbols file %1: %2").arg(symbols, onlyInputs()));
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

/// A regular file or a pipe by its device and inode, as `cat` tells its input from its output.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool regular = false; ///< a regular file, else a pipe or FIFO
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

#ifdef Q_OS_UNIX
std::optional<FileId> fileIdOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
        return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino), S_ISREG(st.st_mode)};
}
#endif

/// The regular file or FIFO the path leads to (through links), if it is one.
std::optional<FileId> fileId(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(toNativeName(path).constData(), &st) == 0)
        return fileIdOf(st);
#else
    Q_UNUSED(path);
#endif
    return std::nullopt;
}

/// The regular file or pipe a stream reads or writes, if it is one.
std::optional<FileId> fileId(QIODevice& stream) {
#ifdef Q_OS_UNIX
    auto* file = qobject_cast<QFileDevice*>(&stream);
    struct stat st {};
    if (file && file->handle() >= 0 && ::fstat(file->handle(), &st) == 0)
        return fileIdOf(st);
#else
    Q_UNUSED(stream);
#endif
    return std::nullopt;
}

/// Whether the path names the very file or pipe that the stream writes, as `--save
/// /dev/stdout` does: it is written through the stream (a file is never replaced then).
bool isFileOf(const QString& path, QIODevice& stream) {
    const std::optional<FileId> named = fileId(path);
    return named && named == fileId(stream);
}

/// Where the report or the saved document goes: a file by the save rules, or one of the
/// program's own streams when the name is that stream's file. What is `gathered` for a stream
/// (the report, which streams beside the result) waits in a temporary file until endInput()
/// writes it after the input's result, so that the two never mix.
class Target {
public:
    Target(const QString& path, QIODevice& out, QIODevice& err, bool gathered) : m_path(path) {
        if (isFileOf(path, out))
            m_stream = &out;
        else if (isFileOf(path, err))
            m_stream = &err;
        else
            m_file.emplace(path, files::FileWriter::Fifo::WaitForReader);
        if (m_stream && gathered) {
            m_gathered.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("tavrolin-convert-XXXXXX")));
            m_gatheredName = QStringLiteral("a temporary file in %1 for %2").arg(QDir::tempPath(), path);
        }
    }
    Step<void> open() {
        if (m_file && hasInvalidBytes(m_path))
            return failure(QStringLiteral("cannot write %1: %2").arg(m_path, onlyInputs()));
        if (m_gathered && !m_gathered->open())
            return failure(
                QStringLiteral("cannot write %1: %2").arg(m_gatheredName, m_gathered->errorString()));
        if (!m_file)
            return {};
        files::FileResult<void> opened = m_file->open();
        return opened ? Step<void>() : failure(fileErrorText(opened.error()));
    }
    Step<void> write(QByteArrayView bytes) {
        if (m_gathered)
            return writeAll(*m_gathered, bytes, m_gatheredName);
        if (m_stream)
            return writeAll(*m_stream, bytes, m_path);
        files::FileResult<void> written = m_file->write(bytes);
        return written ? Step<void>() : failure(fileErrorText(written.error()));
    }
    /// Writes into the stream what was gathered for the input that ended.
    Step<void> endInput() {
        if (!m_gathered)
            return {};
        if (!m_gathered->flush() || !m_gathered->seek(0))
            return failure(
                QStringLiteral("cannot write %1: %2").arg(m_gatheredName, m_gathered->errorString()));
        QByteArray block(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 got = m_gathered->read(block.data(), block.size());
            if (got < 0)
                return failure(
                    QStringLiteral("cannot read %1: %2").arg(m_gatheredName, m_gathered->errorString()));
            if (got == 0)
                break;
            if (Step<void> written = writeAll(*m_stream, QByteArrayView(block.data(), got), m_path); !written)
                return written;
        }
        if (!m_gathered->resize(0) || !m_gathered->seek(0))
            return failure(
                QStringLiteral("cannot write %1: %2").arg(m_gatheredName, m_gathered->errorString()));
        return {};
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
    std::optional<QTemporaryFile> m_gathered;
    QString m_gatheredName; // for messages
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

/// Opens a named input by the system's bytes of its name: a regular file, or unless
/// `regularOnly` a FIFO (read as standard input is, as `cat` reads it). Folders, devices and
/// sockets are refused: a device such as /dev/zero would be read without end.
Step<void> openInput(QFile& file, const QString& name, bool regularOnly) {
#ifdef Q_OS_UNIX
    const QByteArray native = toNativeName(name);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return inputFailure(fileErrorText({files::FileErrorKind::CannotOpen, name, qt_error_string(errno)}));
    const bool readable = S_ISREG(st.st_mode) || (!regularOnly && S_ISFIFO(st.st_mode));
    if (!readable)
        return inputFailure(fileErrorText({files::FileErrorKind::NotAFile, name, QString()}));
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return inputFailure(fileErrorText({files::FileErrorKind::CannotOpen, name, qt_error_string(error)}));
    }
#else
    Q_UNUSED(regularOnly);
    const QFileInfo info(name);
    if (!info.exists())
        return inputFailure(fileErrorText({files::FileErrorKind::Missing, name, QString()}));
    if (!info.isFile())
        return inputFailure(fileErrorText({files::FileErrorKind::NotAFile, name, QString()}));
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly))
        return inputFailure(fileErrorText({files::FileErrorKind::CannotOpen, name, file.errorString()}));
#endif
    return {};
}

/// Whether the regular file's first line is the saved translation's source heading, in the
/// forced encoding or in any the sniffer may decide, with or without a byte-order mark.
bool beginsWithSourceHeading(const QString& name, const QByteArray& forced) {
    QFile file;
    if (!openInput(file, name, true))
        return false;
    // The heading and its line end in any of them, and a mark.
    const QByteArray start = file.read(64);
    const QStringView heading(files::sourceHeading);
    const auto begins = [&](QStringDecoder decoder) {
        const QString decoded = decoder.decode(start);
        QStringView text = decoded;
        if (text.startsWith(u'\uFEFF'))
            text = text.sliced(1);
        return text.startsWith(heading) && (text.size() == heading.size() || text[heading.size()] == u'\r' ||
                                            text[heading.size()] == u'\n');
    };
    if (!forced.isEmpty())
        return begins(QStringDecoder(forced.constData()));
    using text::TextEncoding;
    for (const TextEncoding e :
         {TextEncoding::Utf8, TextEncoding::Windows1251, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
          TextEncoding::Koi8R, TextEncoding::Cp866, TextEncoding::Iso8859_5, TextEncoding::MacCyrillic})
        if (begins(text::decoderFor(e)))
            return true;
    return false;
}

/// Whether the input is read whole, as Open reads it: with --save (which needs the whole
/// source beside the result), an ".rtf" document, and a ".txt" file that is a saved translation
/// (its first line the source heading). Everything else streams.
bool readsWhole(const Options& o, const QString& name) {
    if (!o.save.isEmpty())
        return true;
    if (name == u"-")
        return false;
    const QString extension = name.right(4).toLower();
    return extension == u".rtf" || (extension == u".txt" && beginsWithSourceHeading(name, o.encoding));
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

/// Says on `err`, with --verbose, the encoding an input was read in.
void sayEncoding(const Options& o, QIODevice& err, const QString& name, const QString& encoding) {
    if (o.verbose)
        writeLine(err, QStringLiteral("%1: %2: %3").arg(QLatin1String(Program), shownName(name), encoding));
}

/// Says on `err`, with --verbose, how a run ended: its status line, or that there was nothing
/// to convert (and nothing was written for the input).
void sayStatus(const Options& o, QIODevice& err, bool empty, const QString& status) {
    if (o.verbose)
        writeLine(err, empty ? run::texts::toString(run::texts::NoSource) : status);
}

/// Streams one plain-text input: `out` gets the result as it is converted, the report target
/// its report.
Step<void> convertStreamed(const Options& o, const QString& direction, const QString& name, QIODevice& in,
                           QIODevice& out, QIODevice& err, std::optional<Target>& report,
                           const std::shared_ptr<dictionary::Dictionary>& dictionary) {
    QFile file;
    if (name != u"-")
        if (Step<void> opened = openInput(file, name, false); !opened)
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
    settings.wordCapitals = o.wordCapitals;

    const QString stdoutName = QStringLiteral("standard output");
    // Each output keeps its own failure: the result goes on being written after the report failed.
    Step<void> writtenOut;
    Step<void> writtenReport;
    const ByteOut toOut = [&](QByteArrayView bytes) {
        writtenOut = writeAll(out, bytes, stdoutName);
        return writtenOut.has_value();
    };
    const ByteOut toReport = [&](QByteArrayView bytes) {
        writtenReport = report->write(bytes);
        return writtenReport.has_value();
    };
    const auto decided = [&](std::optional<text::TextEncoding> encoding) {
        sayEncoding(o, err, name, encoding ? text::encodingName(*encoding) : QString::fromLatin1(o.encoding));
    };
    const StreamOutcome streamed = streamText(name == u"-" ? in : file, settings, toOut, toReport, decided);
    switch (streamed.end) {
    case StreamEnd::Finished:
        break;
    case StreamEnd::NotText:
        return inputFailure(fileErrorText({files::FileErrorKind::NotText, name, QString()}));
    case StreamEnd::ReadFailed:
        return inputFailure(fileErrorText({files::FileErrorKind::CannotRead, name, streamed.reason}));
    case StreamEnd::WriteFailed:
        return writtenOut ? writtenReport : writtenOut;
    }
    sayStatus(o, err, streamed.totals.empty, streamed.totals.status);
    return {};
}

/// Joins the sources and results of the inputs for --save.
struct SavedTexts {
    QString source;
    QString result;
};

/// Reads one input whole, as Open reads it, and converts it: `out` gets the result, then the
/// report target its report.
Step<void> convertWhole(const Options& o, const QString& direction, const QString& name, QIODevice& in,
                        QIODevice& out, QIODevice& err, std::optional<Target>& report,
                        const std::shared_ptr<dictionary::Dictionary>& dictionary, SavedTexts* saved) {
    files::ReadOptions reading;
    reading.encoding = o.encoding;
    reading.keepLineEnds = true;
    if (hasInvalidBytes(name))
        return inputFailure(QStringLiteral("cannot read %1 whole: %2 that stream").arg(name, onlyInputs()));
    if (name != u"-") {
        // Refused here first with the system's reason (a link loop says so), as a stream is.
        QFile probe;
        if (Step<void> opened = openInput(probe, name, true); !opened)
            return opened;
    }
    files::FileResult<files::Document> document =
        name == u"-" ? files::readDocument(in, name, reading) : files::readDocument(name, reading);
    if (!document)
        return inputFailure(fileErrorText(document.error()));
    // No encoding detected: an RTF document (it names its own code pages), or a forced one.
    const bool rtf = name != u"-" && name.right(4).toUpper() == u".RTF";
    sayEncoding(o, err, name,
                document->encoding ? text::encodingName(*document->encoding)
                : rtf              ? QStringLiteral("RTF document")
                                   : QString::fromLatin1(o.encoding));

    run::RunInput input;
    input.srcText = std::move(document->source);
    document = files::Document();
    input.direction = direction;
    input.showLog = report.has_value();
    input.wordCapitals = o.wordCapitals;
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
        return inputFailure(QStringLiteral("%1 is too large for a report: %2 characters, at most %3 are "
                                           "reported when it is read whole; leave out --report, or give "
                                           "it as plain text, which streams with a report of any size")
                                .arg(shownName(name))
                                .arg(run.error().sourceLength)
                                .arg(run.error().limit));
    run::RunResult result = std::move(run).value();
    // The source is needed again only to save it beside the result.
    if (saved)
        saved->source += input.srcText;
    input = run::RunInput();

    if (result.outcome == run::RunOutcome::EmptySource) {
        // Nothing to convert: nothing is written for this input, as it held nothing.
        sayStatus(o, err, true, QString());
        return {};
    }
    if (Step<void> written = writeUtf8(out, result.endText, QStringLiteral("standard output")); !written)
        return written;
    if (report)
        if (Step<void> written = writeUtf8(*report, result.txtLog); !written)
            return written;
    if (saved)
        saved->result += result.endText;
    sayStatus(o, err, false, result.status);
    return {};
}

/// Refuses, before anything is written, to write over an input: the report or the saved
/// document named as one, or standard output going into one (as `cat` refuses it).
Step<void> checkNoInputIsWritten(const Options& o, QIODevice& in, QIODevice& out) {
    std::vector<std::pair<QString, FileId>> inputs;
    for (const QString& name : o.inputs)
        if (const std::optional<FileId> id = name == u"-" ? fileId(in) : fileId(name); id && id->regular)
            inputs.emplace_back(name, *id);
    const auto inputOf = [&](const std::optional<FileId>& id) -> std::optional<QString> {
        for (const auto& [name, input] : inputs)
            if (id == input)
                return name;
        return std::nullopt;
    };
    for (const auto& [option, path] : {std::pair{"--report", o.report}, std::pair{"--save", o.save}})
        if (!path.isEmpty())
            if (const std::optional<QString> input = inputOf(fileId(path)))
                return failure(QStringLiteral("%1 %2 is the input %3: it is never written over")
                                   .arg(QLatin1String(option), path, shownName(*input)));
    if (const std::optional<QString> input = inputOf(fileId(out)))
        return failure(QStringLiteral("%1: input file is output file").arg(shownName(*input)));
    return {};
}

/// Converts every input; true when one of them could not be read and was skipped.
Step<bool> convert(const Options& o, QIODevice& in, QIODevice& out, QIODevice& err) {
    const Step<QStringList> entries = directionList(o.symbols);
    if (!entries)
        return base::unexpected(entries.error());
    const QString stdoutName = QStringLiteral("standard output");
    if (o.listDirections) {
        for (const QString& entry : *entries)
            if (Step<void> written = writeUtf8(out, QString(entry + u'\n'), stdoutName); !written)
                return base::unexpected(written.error());
        if (Step<void> closed = closeOutput(out, stdoutName); !closed)
            return base::unexpected(closed.error());
        return false;
    }
    const Step<QString> direction = directionEntry(o.direction, o.symbols, *entries);
    if (!direction)
        return base::unexpected(direction.error());
    if (Step<void> checked = checkNoInputIsWritten(o, in, out); !checked)
        return base::unexpected(checked.error());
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
        report.emplace(o.report, out, err, true);
        if (Step<void> opened = report->open(); !opened)
            return base::unexpected(opened.error());
    }
    std::optional<Target> saved;
    SavedTexts savedTexts;
    if (!o.save.isEmpty()) {
        saved.emplace(o.save, out, err, false);
        if (Step<void> opened = saved->open(); !opened)
            return base::unexpected(opened.error());
    }
    bool skipped = false;
    for (const QString& name : o.inputs) {
        Step<void> converted = readsWhole(o, name)
                                   ? convertWhole(o, *direction, name, in, out, err, report, dictionary,
                                                  saved ? &savedTexts : nullptr)
                                   : convertStreamed(o, *direction, name, in, out, err, report, dictionary);
        if (!converted && !converted.error().skipsInput)
            return base::unexpected(converted.error());
        if (!converted) {
            writeLine(err, QStringLiteral("%1: %2").arg(QLatin1String(Program), converted.error().text));
            skipped = true;
        }
        if (report)
            if (Step<void> written = report->endInput(); !written)
                return base::unexpected(written.error());
    }
    if (report)
        if (Step<void> committed = report->commit(); !committed)
            return base::unexpected(committed.error());
    if (saved)
        if (Step<void> written = save(*saved, o.save, savedTexts.source, savedTexts.result); !written)
            return base::unexpected(written.error());
    if (Step<void> closed = closeOutput(out, stdoutName); !closed)
        return base::unexpected(closed.error());
    return skipped;
}

} // namespace

int runConvertTool(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err) {
    CommandLine line;
    Options o;
    Step<void> done;
    bool skipped = false;
    const Step<Parsed> parsed = parse(line, arguments, o);
    if (!parsed) {
        done = base::unexpected(parsed.error());
    } else if (*parsed == Parsed::Help) {
        done = writeUtf8(out, line.helpText(), QStringLiteral("standard output"));
    } else if (*parsed == Parsed::Version) {
        done = writeUtf8(
            out, QStringLiteral("%1 %2\n").arg(QLatin1String(Program), QLatin1String(TAVROLIN_VERSION)),
            QStringLiteral("standard output"));
    } else {
        const Step<bool> converted = convert(o, in, out, err);
        if (converted)
            skipped = *converted;
        else
            done = base::unexpected(converted.error());
    }
    if (done && parsed && *parsed != Parsed::Run)
        done = closeOutput(out, QStringLiteral("standard output"));
    if (done)
        return skipped ? 1 : 0;
    writeLine(err, QStringLiteral("%1: %2").arg(QLatin1String(Program), done.error().text));
    writeLine(err, QStringLiteral("Try '%1 --help' for more information.").arg(QLatin1String(Program)));
    return 2;
}

} // namespace cli
