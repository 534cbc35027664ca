// Time of text::decodeText (the encoding sniffer and the decoding) per megabyte of Russian prose.
#include "SampleText.h"
#include "text/TextDecoding.h"

#include <QStringEncoder>

#include <benchmark/benchmark.h>

namespace {

void decodeIn(benchmark::State& state, const char* encoding) {
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(bench::russianText(qsizetype(state.range(0))));
    for (auto _ : state) {
        QString text = text::decodeText(bytes);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void BM_DecodeUtf8(benchmark::State& state) {
    decodeIn(state, "UTF-8");
}
void BM_DecodeWindows1251(benchmark::State& state) {
    decodeIn(state, "windows-1251");
}
void BM_DecodeKoi8R(benchmark::State& state) {
    decodeIn(state, "KOI8-R");
}

} // namespace

BENCHMARK(BM_DecodeUtf8)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWindows1251)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeKoi8R)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
