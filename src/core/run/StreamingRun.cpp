#include "run/StreamingRun.h"

#include "run/TextBuffer.h"
#include "run/Walk.h"
#include "text/TextEncoding.h"

#include <optional>
#include <vector>

namespace run {

namespace {

constexpr qsizetype StepsPerChunk = 4096;
// Output is handed to the sink when this much has gathered, and at the end of every piece.
constexpr qsizetype EmitUnits = 16384;

} // namespace

struct StreamingRun::State {
    State(const QString& direction, const engine::StandardTable& table,
          const engine::AdditionalTable& additional, bool withReport, const Clock& c, bool wordCapitals)
        : walker(walk::directionOf(direction, NaTranslateLR, NaTranslateRL), table, additional, wordCapitals),
          clock(c), start(c()), report(withReport) {
        w.complete = false;
        if (report)
            writer.emplace(log, walker.direction());
    }

    /// Walks the steps that begin before `end` in `pending` and drops the units they consumed.
    /// Steps that begin Hold units before pending's end read only units it has, so they are
    /// what the whole text gives; at the text's end `end` is pending's.
    void walkTo(qsizetype end, StreamSink& sink) {
        const qsizetype consumed = walk({pending.data(), qsizetype(pending.size())}, end, sink);
        pending.erase(pending.begin(), pending.begin() + consumed);
    }

    /// Walks the steps that begin before `end` in `text`; returns the units they consumed, from
    /// which the walk goes on in the text that follows them.
    qsizetype walk(const walk::Text& text, qsizetype end, StreamSink& sink) {
        while (w.pos < end) {
            walker.chunk(w, std::min(end, w.pos + StepsPerChunk), text, result, writer ? &*writer : nullptr);
            if (result.size() >= EmitUnits || log.size() >= EmitUnits)
                flush(sink);
            if (w.waiting)
                break;
        }
        flush(sink);
        const qsizetype consumed = std::min(w.pos, text.length);
        w.pos -= consumed;
        w.last = 0;
        w.words.dropped(consumed);
        return consumed;
    }

    void begin(StreamSink& sink) {
        started = true;
        if (report)
            sink.report(walk::reportHeader(start));
    }

    /// The run converts the source with its decomposed Cyrillic letters composed, as the
    /// whole-text run does; the counts are those of the composed text.
    void append(QStringView composed) {
        sourceLength += composed.size();
        const auto* units = reinterpret_cast<const char16_t*>(composed.utf16());
        pending.insert(pending.end(), units, units + composed.size());
    }

    void flush(StreamSink& sink) {
        if (result.size()) {
            resultLength += result.size();
            sink.result(result.view());
            result.clear();
        }
        if (log.size()) {
            sink.report(log.view());
            log.clear();
        }
    }

    walk::Walker walker;
    Clock clock;
    QTime start;
    bool report;
    bool started = false;
    bool finished = false;
    std::vector<char16_t> pending; // the undecided tail, then the piece being walked
    walk::Walk w;                  // positions in `pending`
    TextBuffer result;
    TextBuffer log;
    std::optional<walk::ReportWriter> writer;
    text::CyrillicComposer composer;
    qsizetype sourceLength = 0;
    qsizetype resultLength = 0;
};

StreamingRun::StreamingRun(const QString& direction, const engine::StandardTable& table,
                           const engine::AdditionalTable& additional, bool report, const Clock& clock,
                           bool wordCapitals)
    : m(std::make_unique<State>(direction, table, additional, report, clock, wordCapitals)) {}

StreamingRun::~StreamingRun() = default;

void StreamingRun::feed(QStringView piece, StreamSink& sink) {
    if (piece.isEmpty() || m->finished)
        return;
    if (!m->started)
        m->begin(sink);
    m->composer.feed(piece, [this](QStringView composed) { m->append(composed); });
    m->walkTo(qsizetype(m->pending.size()) - walk::Hold, sink);
}

StreamTotals StreamingRun::convert(QStringView text, StreamSink& sink) {
    if (m->started || text.isEmpty()) {
        feed(text, sink);
        return finish(sink);
    }
    m->begin(sink);
    // The composer passes the text on as it stands unless it composes a letter: then it is
    // walked where it lies, and only the units held back at its end are copied, with the few
    // before them that the last steps read.
    QStringView inPlace;
    m->composer.feed(text, [&](QStringView composed) {
        if (m->pending.empty() && inPlace.isNull() && composed.utf16() == text.utf16())
            inPlace = composed;
        else
            m->append(composed);
    });
    if (!inPlace.isNull()) {
        m->sourceLength += inPlace.size();
        const auto* units = reinterpret_cast<const char16_t*>(inPlace.utf16());
        const qsizetype consumed = m->walk({units, inPlace.size()}, inPlace.size() - walk::Hold, sink);
        m->pending.insert(m->pending.begin(), units + consumed, units + inPlace.size());
    }
    return finish(sink);
}

StreamTotals StreamingRun::finish(StreamSink& sink) {
    StreamTotals totals;
    if (m->finished || !m->started)
        return totals;
    m->finished = true;
    m->composer.finish([this](QStringView composed) { m->append(composed); });
    m->w.complete = true;
    m->walkTo(qsizetype(m->pending.size()), sink);
    const QTime end = m->clock();
    if (m->report)
        sink.report(walk::reportEnd(end));
    totals.empty = false;
    totals.sourceLength = m->sourceLength;
    totals.resultLength = m->resultLength;
    totals.status = finishedStatus(totals.sourceLength, totals.resultLength, m->start, end);
    return totals;
}

} // namespace run
