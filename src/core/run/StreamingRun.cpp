#include "run/StreamingRun.h"

#include "run/TextBuffer.h"
#include "run/Walk.h"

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
          const engine::AdditionalTable& additional, bool withReport, const Clock& c)
        : walker(walk::directionOf(direction, NaTranslateLR, NaTranslateRL), table, additional), clock(c),
          start(c()), report(withReport) {
        if (report)
            writer.emplace(log, walker.direction());
    }

    /// Walks the steps that begin before `end` in `pending` and drops the units they consumed.
    /// Steps that begin Hold units before pending's end read only units it has, so they are
    /// what the whole text gives; at the text's end `end` is pending's.
    void walkTo(qsizetype end, StreamSink& sink) {
        const walk::Text text{pending.data(), qsizetype(pending.size())};
        while (w.pos < end) {
            walker.chunk(w, std::min(end, w.pos + StepsPerChunk), text, result, writer ? &*writer : nullptr);
            if (result.size() >= EmitUnits || log.size() >= EmitUnits)
                flush(sink);
        }
        flush(sink);
        const qsizetype consumed = std::min<qsizetype>(w.pos, qsizetype(pending.size()));
        pending.erase(pending.begin(), pending.begin() + consumed);
        w.pos -= consumed;
        w.last = 0;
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
    qsizetype sourceLength = 0;
    qsizetype resultLength = 0;
};

StreamingRun::StreamingRun(const QString& direction, const engine::StandardTable& table,
                           const engine::AdditionalTable& additional, bool report, const Clock& clock)
    : m(std::make_unique<State>(direction, table, additional, report, clock)) {}

StreamingRun::~StreamingRun() = default;

void StreamingRun::feed(QStringView piece, StreamSink& sink) {
    if (piece.isEmpty() || m->finished)
        return;
    if (!m->started) {
        m->started = true;
        if (m->report)
            sink.report(walk::reportHeader(m->start));
    }
    m->sourceLength += piece.size();
    const auto* units = reinterpret_cast<const char16_t*>(piece.utf16());
    m->pending.insert(m->pending.end(), units, units + piece.size());
    m->walkTo(qsizetype(m->pending.size()) - walk::Hold, sink);
}

StreamTotals StreamingRun::finish(StreamSink& sink) {
    StreamTotals totals;
    if (m->finished || !m->started)
        return totals;
    m->finished = true;
    m->walkTo(qsizetype(m->pending.size()), sink);
    const QTime end = m->clock();
    if (m->report)
        sink.report(walk::reportEnd(end));
    totals.empty = false;
    totals.sourceLength = m->sourceLength;
    totals.resultLength = m->resultLength;
    totals.status = walk::finishedStatus(totals.sourceLength, totals.resultLength, m->start, end);
    return totals;
}

} // namespace run
