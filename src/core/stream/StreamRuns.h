#pragma once

#include "stream/StreamConvert.h"

#include <QTime>

#include <memory>

namespace stream {

/// The runs over one input: one, or with line-wise output one per slice read that ends a line, and
/// those made on the worker threads (StreamWorkers), which are counted here. The first run's
/// start and the last run's end time the whole conversion.
class StreamRuns {
public:
    StreamRuns(const StreamSettings& settings, run::StreamSink& sink);
    StreamRuns(const StreamRuns&) = delete;
    StreamRuns& operator=(const StreamRuns&) = delete;

    /// Converts `text` after what was fed before, in the current run (begun if there is none).
    void feed(QStringView text);

    /// Whether the text fed last ended a line.
    bool endsLine() const { return m_endsLine; }

    /// Ends the current run: all of its result goes to the sink.
    void cut();

    /// Counts a run made elsewhere (on a worker), whose times are not its own.
    void add(const run::StreamTotals& totals);

    /// Reads the clock: the first read starts the conversion, the last ends it.
    void noteTime() { m_clock(); }

    /// Ends the current run and returns the totals of all of them.
    run::StreamTotals finish();

private:
    const StreamSettings& m_settings;
    run::StreamSink& m_sink;
    run::Clock m_clock;
    std::unique_ptr<run::StreamingRun> m_run;
    run::StreamTotals m_last;
    int m_runs = 0;
    qsizetype m_sourceLength = 0;
    qsizetype m_resultLength = 0;
    QTime m_started;
    QTime m_lastTime;
    bool m_endsLine = false;
    bool m_timedHere = false;
};

} // namespace stream
