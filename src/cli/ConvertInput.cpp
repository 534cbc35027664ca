#include "ConvertInput.h"

#include "FileChecks.h"
#include "NativeNames.h"
#include "dictionary/Dictionary.h"
#include "files/TextDocuments.h"
#include "run/ReportText.h"
#include "run/TranslationRun.h"
#include "settings/Reg.h"
#include "stream/StreamConvert.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/StandardTableStore.h"
#include "text/TextDecoding.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>

namespace cli {

namespace {

/// Whether the standard table was ever written to the settings store.
bool storeHasStandardTable() {
    const settings::RegSection store(settings::Company, settings::SectionSymbols);
    for (int i = 0; i < engine::LetterCount; ++i)
        if (!store.GetRegString(engine::GetLetter(i), QString()).isEmpty())
            return true;
    return false;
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
    return std::any_of(std::begin(text::AllEncodings), std::end(text::AllEncodings),
                       [&begins](text::TextEncoding e) { return begins(text::decoderFor(e)); });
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

} // namespace

bool readsWhole(const Options& o, const QString& name) {
    if (!o.save.isEmpty())
        return true;
    if (name == u"-")
        return false;
    const QString extension = name.right(4).toLower();
    return extension == u".rtf" || (extension == u".txt" && beginsWithSourceHeading(name, o.encoding));
}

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
    stream::StreamSettings settings;
    settings.direction = direction;
    settings.table = &table;
    settings.additional = &additional;
    settings.report = report.has_value();
    if (dictionary) {
        settings.words = dictionary->reader(table);
        settings.tokens = dictionary->tokens();
    }
    settings.encoding = o.encoding;
    settings.wordCapitals = o.wordCapitals;

    const QString stdoutName = QStringLiteral("standard output");
    // Each output keeps its own failure: the result goes on being written after the report failed.
    Step<void> writtenOut;
    Step<void> writtenReport;
    const stream::ByteOut toOut = [&](QByteArrayView bytes) {
        writtenOut = writeAll(out, bytes, stdoutName);
        return writtenOut.has_value();
    };
    const stream::ByteOut toReport = [&](QByteArrayView bytes) {
        writtenReport = report->write(bytes);
        return writtenReport.has_value();
    };
    const auto decided = [&](std::optional<text::TextEncoding> encoding) {
        sayEncoding(o, err, name, encoding ? text::encodingName(*encoding) : QString::fromLatin1(o.encoding));
    };
    const stream::StreamOutcome streamed =
        stream::streamText(name == u"-" ? in : file, settings, toOut, toReport, decided);
    switch (streamed.end) {
    case stream::StreamEnd::Finished:
        break;
    case stream::StreamEnd::NotText:
        return inputFailure(fileErrorText({files::FileErrorKind::NotText, name, QString()}));
    case stream::StreamEnd::ReadFailed:
        return inputFailure(fileErrorText({files::FileErrorKind::CannotRead, name, streamed.reason}));
    case stream::StreamEnd::WriteFailed:
        return writtenOut ? writtenReport : writtenOut;
    }
    sayStatus(o, err, streamed.totals.empty, streamed.totals.status);
    return {};
}

Step<void> convertWhole(const Options& o, const QString& direction, const QString& name, QIODevice& in,
                        QIODevice& out, QIODevice& err, std::optional<Target>& report,
                        const std::shared_ptr<dictionary::Dictionary>& dictionary, SavedTexts* saved) {
    files::ReadOptions reading;
    reading.encoding = o.encoding;
    reading.keepLineEnds = true;
    if (hasInvalidBytes(name))
        return inputFailure(
            QStringLiteral("cannot read %1 whole: %2 that stream").arg(shownName(name), onlyInputs()));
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
        if (Step<void> written = report->writeUtf8(result.txtLog); !written)
            return written;
    if (saved)
        saved->result += result.endText;
    sayStatus(o, err, false, result.status);
    return {};
}

} // namespace cli
