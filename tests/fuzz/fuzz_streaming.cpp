// The streaming run against the whole-text run on the same case, the text cut into slices at
// points drawn from the input (always inside every surrogate pair and every CR LF when the
// first byte says so), with capitals by word when its top bit is set: any difference in result,
// report, status or counts aborts.
#include "FuzzInput.h"

#include "GatherSink.h"
#include "run/StreamingRun.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Case c = fuzz::readCase(data, size);
    const QString& source = c.input.srcText;
    const QTime start(23, 59, 59);
    const QTime end(0, 0, 1);
    run::RunInput in = c.input;
    in.selectedText.clear();
    in.wordCapitals = size > 0 && (data[0] & 128);
    engine::EngineState state;
    const run::RunResult whole =
        run::convertLoaded(in, start, c.table, c.additional, state, nullptr, [end] { return end; });

    std::uint64_t seed = 1469598103934665603ULL;
    for (size_t i = 0; i < size; ++i)
        seed = (seed ^ data[i]) * 1099511628211ULL;
    const bool cutInside = size > 0 && (data[0] & 64);
    bool started = false;
    run::StreamingRun streaming(
        in.direction, c.table, c.additional, in.showLog,
        [&] {
            const QTime t = started ? end : start;
            started = true;
            return t;
        },
        in.wordCapitals);
    GatherSink sink;
    qsizetype from = 0;
    for (qsizetype i = 1; i <= source.size(); ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const bool inside =
            i < source.size() && ((source[i - 1].isHighSurrogate() && source[i].isLowSurrogate()) ||
                                  (source[i - 1] == u'\r' && source[i] == u'\n'));
        if (i == source.size() || (inside && cutInside) || (seed >> 59) == 0) {
            streaming.feed(QStringView(source).mid(from, i - from), sink);
            from = i;
        }
    }
    const run::StreamTotals totals = streaming.finish(sink);
    // An empty text is the whole-text run's EmptySource, which RunTranslation gives before any walk.
    const bool same = source.isEmpty()
                          ? totals.empty && sink.text.isEmpty() && sink.log.isEmpty()
                          : !totals.empty && sink.text == whole.endText &&
                                sink.log == (in.showLog ? whole.txtLog : QString()) &&
                                totals.status == whole.status && totals.sourceLength == whole.sourceLength &&
                                totals.resultLength == whole.endText.size();
    if (!same) {
        std::fprintf(stderr, "streamed output differs for source \"%s\"\n", source.toUtf8().constData());
        std::abort();
    }
    return 0;
}
