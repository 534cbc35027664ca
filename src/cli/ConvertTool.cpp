#include "ConvertTool.h"

#include "files/RtfReader.h"
#include "files/TextDocuments.h"
#include "files/TranslationText.h"
#include "run/TranslationRun.h"
#include "settings/Reg.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/StandardTableStore.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

#include <optional>

namespace cli {

namespace {

constexpr char Usage[] =
    "usage: tavrolin-convert [--direction lr|rl|ENTRY] [--default-table] [--symbols FILE] [--report FILE] "
    "[--save OUT] [FILE]";

struct Options {
    QString direction = run::NaTranslateLR;
    bool defaultTable = false;
    QString symbols;
    QString report;
    QString save;
    QString input;
};

void writeLine(QIODevice& err, const QString& line) {
    err.write((line + u'\n').toUtf8());
}

/// Parses the arguments; returns the error text of the first bad one, or an empty string.
QString parse(const QStringList& args, Options& o) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& target) -> bool {
            if (i + 1 >= args.size())
                return false;
            target = args[++i];
            return true;
        };
        if (a == u"--direction") {
            QString d;
            if (!value(d))
                return QStringLiteral("--direction needs a value: lr, rl or a table's direction entry");
            o.direction = d == u"lr" ? run::NaTranslateLR : d == u"rl" ? run::NaTranslateRL : d;
        } else if (a == u"--default-table") {
            o.defaultTable = true;
        } else if (a == u"--symbols") {
            if (!value(o.symbols))
                return QStringLiteral("--symbols needs a file name");
        } else if (a == u"--report") {
            if (!value(o.report))
                return QStringLiteral("--report needs a file name");
        } else if (a == u"--save") {
            if (!value(o.save))
                return QStringLiteral("--save needs a file name");
        } else if (a == u"--help" || a == u"-h") {
            return QString::fromLatin1(Usage);
        } else if (a.startsWith(u'-') && a != u"-") {
            return QStringLiteral("unknown option %1").arg(a);
        } else if (!o.input.isEmpty()) {
            return QStringLiteral("only one input file can be given");
        } else {
            o.input = a;
        }
    }
    const bool standard = o.direction == run::NaTranslateLR || o.direction == run::NaTranslateRL;
    if (!standard && o.symbols.isEmpty())
        return QStringLiteral(
                   "the direction \"%1\" is a table of a symbols file: give it with --symbols FILE")
            .arg(o.direction);
    return QString();
}

/// Whether the standard table was ever written to the settings store.
bool storeHasStandardTable() {
    for (int i = 0; i < engine::LetterCount; ++i)
        if (!settings::GetRegString(settings::Company, settings::SectionSymbols, engine::GetLetter(i),
                                    QString())
                 .isEmpty())
            return true;
    return false;
}

/// The source text of a file, read as the window's Open reads it, by its last four characters:
/// the source part of a saved translation, the plain text of an RTF document, any other file's
/// text (with its line breaks exactly as they stand, as in a .txt file without the headings).
std::optional<QString> sourceOfFile(const QString& path, const QByteArray& bytes) {
    const QString extension = path.right(4).toUpper();
    if (extension == u".TXT") {
        QString text = text::decodeText(bytes);
        // A .txt file without either heading is no saved translation: its text as it stands.
        if (!text.contains(QStringView(files::sourceHeading)) &&
            !text.contains(QStringView(files::resultHeading)))
            return text;
        return files::parseTranslationText(text).source;
    }
    if (extension == u".RTF")
        return files::rtfPlainText(bytes);
    return text::decodeText(bytes);
}

bool writeUtf8(QIODevice& out, QStringView text) {
    // In slices, so a large result is never held twice in memory.
    constexpr qsizetype Slice = 1 << 20;
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (qsizetype at = 0; at < text.size(); at += Slice) {
        const QByteArray bytes = utf8.encode(text.sliced(at, std::min(Slice, text.size() - at)));
        if (out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace

int runConvertTool(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err) {
    Options o;
    if (const QString error = parse(arguments, o); !error.isEmpty()) {
        writeLine(err, QStringLiteral("tavrolin-convert: ") + error);
        return 2;
    }

    QByteArray bytes;
    if (o.input.isEmpty() || o.input == u"-") {
        bytes = in.readAll();
    } else {
        QFile file(o.input);
        if (!file.open(QIODevice::ReadOnly)) {
            writeLine(
                err, QStringLiteral("tavrolin-convert: cannot read %1: %2").arg(o.input, file.errorString()));
            return 2;
        }
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            writeLine(
                err, QStringLiteral("tavrolin-convert: cannot read %1: %2").arg(o.input, file.errorString()));
            return 2;
        }
    }

    run::RunInput input;
    if (o.input.isEmpty() || o.input == u"-") {
        input.srcText = text::decodeText(bytes);
    } else if (std::optional<QString> text = sourceOfFile(o.input, bytes)) {
        input.srcText = std::move(*text);
    } else {
        writeLine(err, QStringLiteral("tavrolin-convert: %1 is not an RTF document").arg(o.input));
        return 2;
    }
    bytes = QByteArray();
    input.direction = o.direction;
    input.showLog = !o.report.isEmpty();
    input.FullSymbFileName = o.symbols;

    engine::StandardTable table;
    engine::EngineState engine;
    run::TableSource source = run::TableSource::Store;
    if (o.defaultTable || !storeHasStandardTable()) {
        // Without a stored table the run converts by the default one, and stores nothing.
        table = engine::defaultStandardTable();
        source = run::TableSource::AsGiven;
    }
    const run::RunResult result =
        run::RunTranslation(input, table, engine, nullptr, run::systemTimeOfDay, source);
    // The source is needed again only to save it beside the result.
    const QString saved = o.save.isEmpty() ? QString() : input.srcText;
    input = run::RunInput();

    switch (result.outcome) {
    case run::RunOutcome::EmptySource:
        // Nothing to convert: the output stays empty, as the input was.
        writeLine(err, QStringLiteral("Нет текста для перевода..."));
        return 0;
    case run::RunOutcome::TooLargeForReport:
        writeLine(err, QStringLiteral("tavrolin-convert: ") + result.message);
        return 2;
    case run::RunOutcome::Stopped:
    case run::RunOutcome::Finished:
        break;
    }

    if (!o.save.isEmpty()) {
        const int filter = o.save.right(4).toLower() == u".rtf" ? 2 : 1;
        if (const QString error = files::saveDocument(o.save, filter, saved, result.endText);
            !error.isEmpty()) {
            writeLine(err, QStringLiteral("tavrolin-convert: ") + error);
            return 2;
        }
    }
    if (!writeUtf8(out, result.endText)) {
        writeLine(err,
                  QStringLiteral("tavrolin-convert: cannot write the result: %1").arg(out.errorString()));
        return 2;
    }
    if (!o.report.isEmpty()) {
        QSaveFile report(o.report);
        if (!report.open(QIODevice::WriteOnly) || !writeUtf8(report, result.txtLog) || !report.commit()) {
            writeLine(err, QStringLiteral("tavrolin-convert: cannot write the report %1: %2")
                               .arg(o.report, report.errorString()));
            return 2;
        }
    }
    writeLine(err, result.status);
    return 0;
}

} // namespace cli
