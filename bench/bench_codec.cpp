// The UTF-8 <-> UTF-16 slice converters of the console program (src/core/kernels/Utf8Slices), in
// the form chosen for this processor, against Qt's QStringDecoder / QStringEncoder, on 256 KiB
// slices of the sample prose as the program reads and writes them, each with its output buffer
// reused. Throughput in bytes of UTF-8.
#include "SampleText.h"
#include "kernels/Utf8Slices.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr qsizetype Units = 256 * 1024;

const QString& text(bool russian) {
    static const QString latin = bench::latinText(Units);
    static const QString cyrillic = bench::russianText(Units);
    return russian ? cyrillic : latin;
}

void DecodeQt(benchmark::State& state) {
    const QByteArray bytes = text(state.range(0)).toUtf8();
    QStringDecoder decoder(QStringDecoder::Utf8);
    std::vector<QChar> out(size_t(decoder.requiredSpace(bytes.size())));
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.appendToBuffer(out.data(), bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void DecodeSlices(benchmark::State& state) {
    const QByteArray bytes = text(state.range(0)).toUtf8();
    kernels::LosslessUtf8Decoder decoder;
    std::vector<char16_t> out(size_t(decoder.requiredSpace(bytes.size())));
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.decode(bytes, out.data(), false));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void EncodeQt(benchmark::State& state) {
    const QString& units = text(state.range(0));
    QStringEncoder encoder(QStringEncoder::Utf8);
    std::vector<char> out(size_t(encoder.requiredSpace(units.size())));
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder.appendToBuffer(out.data(), units));
    state.SetBytesProcessed(state.iterations() * units.toUtf8().size());
}

void EncodeSlices(benchmark::State& state) {
    const QString& units = text(state.range(0));
    kernels::Utf8Encoder encoder;
    std::vector<char> out(size_t(kernels::Utf8Encoder::requiredSpace(units.size())));
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder.encode(units, out.data()));
    state.SetBytesProcessed(state.iterations() * units.toUtf8().size());
}

} // namespace

// Argument 0: Latin prose (ASCII), 1: Russian prose.
BENCHMARK(DecodeQt)->Arg(0)->Arg(1);
BENCHMARK(DecodeSlices)->Arg(0)->Arg(1);
BENCHMARK(EncodeQt)->Arg(0)->Arg(1);
BENCHMARK(EncodeSlices)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
