#include "run/TranslationRun.h"

#include "dictionary/Dictionary.h"
#include "dictionary/TokenSorter.h"
#include "dictionary/WordReader.h"
#include "run/StreamingRun.h"

#include "run/TextBuffer.h"
#include "run/Walk.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/StandardTableStore.h"
#include "text/Composition.h"

#include <QElapsedTimer>

#include <limits>
#include <optional>

namespace run {

namespace {

using walk::Direction;

// The stop flag and the clock for progress are looked at once per chunk of steps rather than
// at every step: a chunk takes well under a millisecond, so a stop still ends the run at once.
constexpr qsizetype StepsPerChunk = 4096;
constexpr qint64 ProgressIntervalMs = 40;

enum class WalkEnd { Finished, Stopped, MetDecomposed };

/// Walks the whole source chunk by chunk, serving the stop flag and the progress display
/// between chunks. With `watchDecomposed`, ends as soon as a chunk held a decomposed letter.
WalkEnd walkWhole(const walk::Walker& walker, walk::Text text, bool report, bool watchDecomposed,
                  TextBuffer& result, TextBuffer& log, engine::EngineState& engine, RunObserver* observer) {
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    std::optional<walk::ReportWriter> writer;
    if (report)
        writer.emplace(log, walker.direction());
    walk::Position w;
    w.watchDecomposed = watchDecomposed;
    auto showProgress = [&] {
        const engine::Step step = walker.step(text, w.last);
        observer->progress({w.steps, QString(QChar(step.unit)), step.result().toString()});
    };
    while (w.pos < text.length) {
        if (engine.StopTrans.load(std::memory_order_relaxed) == 1)
            return WalkEnd::Stopped;
        walker.chunk(w, std::min(text.length, w.pos + StepsPerChunk), text, result,
                     writer ? &*writer : nullptr);
        if (w.metDecomposed)
            return WalkEnd::MetDecomposed;
        if (observer && sinceProgress.elapsed() >= ProgressIntervalMs) {
            sinceProgress.restart();
            showProgress();
        }
    }
    if (observer)
        showProgress();
    return WalkEnd::Finished;
}

const QString& sourceOf(const RunInput& input) {
    return (!input.selectedText.isEmpty() && input.transSelect) ? input.selectedText : input.srcText;
}

Direction directionOf(const RunInput& input) {
    return walk::directionOf(input.direction, input.NaTranslateLR, input.NaTranslateRL);
}

/// Gathers a streaming run's output and the dictionary's words.
class GatherSink : public StreamSink {
public:
    void result(QStringView units) override { endText.append(units); }
    void report(QStringView units) override { txtLog.append(units); }
    void word(qsizetype position, const dictionary::Reading& reading) override {
        if (marks.size() >= MaxWordMarks)
            return;
        WordMark mark;
        mark.position = position;
        mark.length = reading.chosen.size();
        mark.known = reading.kind != dictionary::Reading::Kind::Unknown;
        mark.alternatives = reading.alternatives;
        marks.push_back(std::move(mark));
    }
    void token(qsizetype position, qsizetype length, const dictionary::TokenChoice& choice,
               QStringView source, QStringView reading) override {
        if (tokens.size() >= MaxWordMarks)
            return;
        auto core = [](QStringView s) {
            const dictionary::TokenCore c = dictionary::coreOf(s);
            return s.sliced(c.from, c.to - c.from).toString();
        };
        WordMark mark;
        mark.position = position;
        mark.length = length;
        mark.known = true;
        mark.kept = choice.kind == dictionary::TokenChoice::Kind::Keep;
        mark.source = core(source);
        if (mark.kept)
            mark.reading = core(reading);
        tokens.push_back(std::move(mark));
    }

    QString endText;
    QString txtLog;
    std::vector<WordMark> marks;
    std::vector<WordMark> tokens;
};

/// convertLoaded with the dictionary: the streaming run over the whole text, in slices between
/// which it reads the stop flag.
RunResult convertWithDictionary(const RunInput& input, const QString& source, const QTime& start,
                                const engine::StandardTable& table, engine::EngineState& engine,
                                const Clock& clock, RunResult result) {
    bool first = true;
    // The streaming run reads its start time first: the run's own.
    const Clock times = [&]() {
        if (first) {
            first = false;
            return start;
        }
        return clock();
    };
    StreamingRun streaming(input.direction, table, {}, input.showLog, times);
    streaming.useDictionary(input.dictionary->reader(table));
    streaming.useTokens(input.dictionary->tokens());
    GatherSink sink;
    sink.endText.reserve(source.size() + 16);
    constexpr qsizetype SliceUnits = 64 * 1024;
    for (qsizetype at = 0; at < source.size(); at += SliceUnits) {
        if (engine.StopTrans.load() == 1) {
            result.outcome = RunOutcome::Stopped;
            result.reportWritten = true;
            result.sourceLength = source.size();
            result.txtLog = sink.txtLog;
            result.status = texts::toString(texts::Stopped);
            return result;
        }
        streaming.feed(QStringView(source).sliced(at, std::min(SliceUnits, source.size() - at)), sink);
    }
    const StreamTotals totals = streaming.finish(sink);
    result.outcome = RunOutcome::Finished;
    result.reportWritten = true;
    result.sourceLength = totals.sourceLength;
    const qsizetype length = totals.sourceLength;
    result.progressMaximum =
        length == 1 ? 2 : int(std::min<qsizetype>(length, std::numeric_limits<int>::max()));
    result.endText = std::move(sink.endText);
    result.txtLog = std::move(sink.txtLog);
    if (!input.showLog) // the end line is written whether or not the report is on
        result.txtLog = reportEnd(clock());
    result.status = totals.status;
    result.marks = std::move(sink.marks);
    result.tokens = std::move(sink.tokens);
    return result;
}

} // namespace

QTime systemTimeOfDay() {
    return QTime::currentTime();
}

base::Expected<RunResult, RunError> RunTranslation(const RunInput& input, engine::EngineState& engine,
                                                   RunObserver* observer, const Clock& clock) {
    if (input.srcText.isEmpty()) {
        RunResult result;
        result.outcome = RunOutcome::EmptySource;
        result.endText = texts::toString(texts::NoSource);
        return result;
    }
    const qsizetype length = sourceOf(input).size();
    if (input.showLog && length > MaxReportedSourceLength)
        return base::unexpected(RunError{RunError::Kind::TooLargeForReport, length, MaxReportedSourceLength});
    const QTime start = clock();
    std::optional<engine::StandardTable> reloaded;
    if (input.tableSource == TableSource::Store) {
        reloaded.emplace();
        tables::LoadStandartSymbols(*reloaded);
    }
    engine::AdditionalTable additional;
    // The additional table is read once, at the start of the run.
    if (directionOf(input) == Direction::Additional)
        additional = tables::loadAdditionalTable(input.FullSymbFileName, input.direction);
    RunResult result = convertLoaded(input, start, reloaded ? *reloaded : input.StandardTable, additional,
                                     engine, observer, clock);
    result.StandardTable = std::move(reloaded);
    return result;
}

RunResult convertLoaded(const RunInput& input, const QTime& start, const engine::StandardTable& StandardTable,
                        const engine::AdditionalTable& additional, engine::EngineState& engine,
                        RunObserver* observer, const Clock& clock) {
    RunResult result;
    // Decomposed Cyrillic letters (и + U+0306) would convert as the base letter plus a stray
    // mark, so they are composed first. A run that someone watches composes the text before it
    // starts, as it announces the composed length; any other walks the text as it stands and
    // watches for them, and on meeting one walks again, composed: a text without them is read
    // once.
    QString source = observer ? text::composedCyrillic(sourceOf(input)) : sourceOf(input);
    bool composed = observer != nullptr;
    result.showLog = input.showLog;
    const QString reportHeader = input.showLog ? run::reportHeader(start) : QString();
    auto progressMaximum = [](qsizetype length) {
        return length == 1 ? 2 : int(std::min<qsizetype>(length, std::numeric_limits<int>::max()));
    };
    if (observer) {
        RunStarted started;
        started.progressMaximum = progressMaximum(source.size());
        started.showProgress = input.visibleProcess;
        started.showLog = input.showLog;
        started.reportHeader = reportHeader;
        started.status = texts::toString(texts::Working);
        observer->started(started);
    }

    const Direction direction = directionOf(input);
    if (input.dictionary && direction == Direction::LatinToCyrillic)
        return convertWithDictionary(input, source, start, StandardTable, engine, clock, std::move(result));
    RunObserver* progress = input.visibleProcess ? observer : nullptr;
    const walk::Walker walker(direction, StandardTable, additional, input.wordCapitals);
    std::optional<TextBuffer> resultText;
    std::optional<TextBuffer> log;
    WalkEnd walked = WalkEnd::Finished;
    do {
        const qsizetype length = source.size();
        // Room for the usual result at once (Latin letters in pairs take one Cyrillic letter; the
        // other way, pairs for one letter); a longer one grows as it goes.
        resultText.emplace(direction == Direction::CyrillicToLatin ? length + length / 4 + 16 : length + 16);
        log.emplace(input.showLog ? reportHeader.size() + length * 20 + 64 : 0);
        log->append(reportHeader);
        walked = walkWhole(walker, {units(source), length}, input.showLog, !composed, *resultText, *log,
                           engine, progress);
        if (walked == WalkEnd::MetDecomposed) {
            source = text::composedCyrillic(source);
            composed = true;
        }
    } while (walked == WalkEnd::MetDecomposed);
    const qsizetype length = source.size();
    result.sourceLength = length;
    result.progressMaximum = progressMaximum(length);

    result.reportWritten = true;
    if (walked == WalkEnd::Stopped) {
        result.outcome = RunOutcome::Stopped;
        result.txtLog = log->take();
        result.status = texts::toString(texts::Stopped);
        return result;
    }
    const QTime end = clock();
    log->append(reportEnd(end));
    result.outcome = RunOutcome::Finished;
    result.txtLog = log->take();
    result.endText = resultText->take();
    result.status = finishedStatus(length, result.endText.size(), start, end);
    return result;
}

} // namespace run
