/*
 * Converts one input as a series of runs and sums them into one total. Feeding opens a run when
 * none is open; a cut closes it and adds its lengths. Runs made elsewhere only add theirs.
 */
#include "stream/StreamRuns.h"

namespace stream {

StreamRuns::StreamRuns(const StreamSettings& settings, run::StreamSink& sink)
    : m_settings(settings), m_sink(sink) {
    // Holds `this`, so the object must stay at its address while a run uses the clock.
    m_clock = [this] {
        const QTime t = m_settings.clock();
        if (!m_started.isValid())
            m_started = t;
        m_lastTime = t;
        return t;
    };
}

void StreamRuns::feed(QStringView text) {
    // Empty text opens no run and leaves the line-end flag as it was.
    if (text.isEmpty())
        return;
    if (!m_run) {
        m_run = std::make_unique<run::StreamingRun>(m_settings.direction, *m_settings.table,
                                                    *m_settings.additional, m_settings.report, m_clock,
                                                    m_settings.wordCapitals);
        m_run->useDictionary(m_settings.words);
        m_run->useTokens(m_settings.tokens);
    }
    m_run->feed(text, m_sink);
    m_endsLine = text.back() == u'\n';
}

void StreamRuns::cut() {
    if (!m_run)
        return;
    m_last = m_run->finish(m_sink);
    m_run.reset();
    ++m_runs;
    m_sourceLength += m_last.sourceLength;
    m_resultLength += m_last.resultLength;
}

void StreamRuns::add(const run::StreamTotals& totals) {
    ++m_runs;
    m_timedHere = true;
    m_sourceLength += totals.sourceLength;
    m_resultLength += totals.resultLength;
}

run::StreamTotals StreamRuns::finish() {
    cut();
    // One run made here keeps its own totals; a single added run still needs its status built from
    // the times kept here.
    if (m_runs == 0 || (m_runs == 1 && !m_timedHere))
        return m_last;
    run::StreamTotals totals;
    totals.empty = false;
    totals.sourceLength = m_sourceLength;
    totals.resultLength = m_resultLength;
    totals.status = run::finishedStatus(m_sourceLength, m_resultLength, m_started, m_lastTime);
    return totals;
}

} // namespace stream
