// Capitals by word on one word of capitals of 10^5 to 10^7 letters, the whole text at once (as
// the window and a file read whole convert it) and streamed in 64 KiB slices (as the console
// streams a file or a pipe), beside the same text without the rule. The rule looks a bounded way
// ahead, so the cost per byte stays flat from the small word to the large one.
#include "engine/StandardTable.h"
#include "run/StreamingRun.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QTime>

namespace {

class CountSink : public run::StreamSink {
public:
    void result(QStringView units) override { written += units.size(); }
    qsizetype written = 0;
};

QTime noon() {
    return QTime(12, 0);
}

/// One word of `letters` capitals whose letters each become two Latin letters.
QString capitalWord(qsizetype letters) {
    return QString(letters, QChar(u'Ж'));
}

void convertWord(benchmark::State& state, bool wordCapitals, bool streamed) {
    const QString text = capitalWord(state.range(0));
    const engine::StandardTable table = engine::defaultStandardTable();
    constexpr qsizetype Slice = 64 * 1024;
    for (auto _ : state) {
        run::StreamingRun run(run::NaTranslateRL, table, {}, false, noon, wordCapitals);
        CountSink sink;
        if (streamed) {
            for (qsizetype at = 0; at < text.size(); at += Slice)
                run.feed(QStringView(text).sliced(at, std::min(Slice, text.size() - at)), sink);
            run.finish(sink);
        } else {
            run.convert(text, sink);
        }
        benchmark::DoNotOptimize(sink.written);
    }
    // Bytes of the text as UTF-8, as the console reads it: two a letter.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK_CAPTURE(convertWord, WordCapitals / Whole, true, false)
    ->RangeMultiplier(10)
    ->Range(100'000, 10'000'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertWord, WordCapitals / Streamed, true, true)
    ->RangeMultiplier(10)
    ->Range(100'000, 10'000'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertWord, Plain / Whole, false, false)
    ->RangeMultiplier(10)
    ->Range(100'000, 10'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertWord, Plain / Streamed, false, true)
    ->RangeMultiplier(10)
    ->Range(100'000, 10'000'000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
