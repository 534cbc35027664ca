// Throughput of the translation run against two floors on the same text: a plain copy of the
// UTF-16 units and one table lookup per unit. Prints every figure with its ratio to the floor.
#include "SampleText.h"

#include "engine/Compiled.h"
#include "engine/StandardTable.h"
#include "run/TranslationRun.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qsizetype Sizes[] = {1 << 20, 10 << 20};

enum class Kind { LatinToCyrillic, CyrillicToLatin, Additional };

const char* kindName(Kind k) {
    switch (k) {
    case Kind::LatinToCyrillic:
        return "LatinToCyrillic";
    case Kind::CyrillicToLatin:
        return "CyrillicToLatin";
    case Kind::Additional:
        return "AdditionalTable";
    }
    return "";
}

// About fifty pairs, Latin to Cyrillic with both cases, the kind of table users write.
engine::AdditionalTable additionalTable() {
    const char16_t* pairs[][2] = {
        {u"shch", u"щ"}, {u"Shch", u"Щ"}, {u"sch", u"щ"}, {u"Sch", u"Щ"}, {u"zh", u"ж"}, {u"Zh", u"Ж"},
        {u"kh", u"х"},   {u"Kh", u"Х"},   {u"ts", u"ц"},  {u"Ts", u"Ц"},  {u"ch", u"ч"}, {u"Ch", u"Ч"},
        {u"sh", u"ш"},   {u"Sh", u"Ш"},   {u"ju", u"ю"},  {u"Ju", u"Ю"},  {u"ja", u"я"}, {u"Ja", u"Я"},
        {u"jo", u"ё"},   {u"Jo", u"Ё"},   {u"a", u"а"},   {u"A", u"А"},   {u"b", u"б"},  {u"B", u"Б"},
        {u"v", u"в"},    {u"V", u"В"},    {u"g", u"г"},   {u"G", u"Г"},   {u"d", u"д"},  {u"D", u"Д"},
        {u"e", u"е"},    {u"E", u"Е"},    {u"z", u"з"},   {u"Z", u"З"},   {u"i", u"и"},  {u"I", u"И"},
        {u"j", u"й"},    {u"k", u"к"},    {u"l", u"л"},   {u"m", u"м"},   {u"n", u"н"},  {u"o", u"о"},
        {u"p", u"п"},    {u"r", u"р"},    {u"s", u"с"},   {u"t", u"т"},   {u"u", u"у"},  {u"f", u"ф"},
        {u"h", u"х"},    {u"c", u"ц"},    {u"y", u"ы"},   {u"'", u"ь"},   {u"`", u"ъ"},
    };
    engine::AdditionalTable t;
    for (const auto& p : pairs) {
        t.keys << QString::fromUtf16(p[0]);
        t.values << QString::fromUtf16(p[1]);
    }
    t.count = qint32(t.keys.size());
    t.AddDirection = 1;
    return t;
}

const QString& text(Kind k, qsizetype size) {
    static std::map<std::pair<int, qsizetype>, QString> cache;
    auto& t = cache[{int(k), size}];
    if (t.isEmpty())
        t = k == Kind::CyrillicToLatin ? bench::russianText(size) : bench::latinText(size);
    return t;
}

run::RunResult convert(Kind k, const QString& source, bool report) {
    static const engine::StandardTable table = engine::defaultStandardTable();
    static const engine::AdditionalTable additional = additionalTable();
    run::RunInput input;
    input.srcText = source;
    input.showLog = report;
    input.direction = k == Kind::LatinToCyrillic   ? run::NaTranslateLR
                      : k == Kind::CyrillicToLatin ? run::NaTranslateRL
                                                   : QStringLiteral("Table");
    engine::EngineState state;
    return run::convertLoaded(input, QTime(0, 0), table, additional, state);
}

void floorCopy(benchmark::State& state, qsizetype size) {
    const QString& source = text(Kind::LatinToCyrillic, size);
    std::vector<char16_t> out(size_t(source.size()));
    for (auto _ : state) {
        std::memcpy(out.data(), source.utf16(), out.size() * sizeof(char16_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * source.size() * 2);
}

void floorLookup(benchmark::State& state, qsizetype size) {
    const QString& source = text(Kind::LatinToCyrillic, size);
    std::unique_ptr<char16_t[]> table(new char16_t[0x10000]);
    for (unsigned i = 0; i < 0x10000; ++i)
        table[i] = char16_t(i ^ 0x20);
    std::vector<char16_t> out(size_t(source.size()));
    const auto* in = reinterpret_cast<const char16_t*>(source.utf16());
    for (auto _ : state) {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = table[in[i]];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * source.size() * 2);
}

void runBench(benchmark::State& state, Kind k, qsizetype size, bool report) {
    const QString& source = text(k, size);
    for (auto _ : state) {
        run::RunResult r = convert(k, source, report);
        benchmark::DoNotOptimize(r.endText.data());
    }
    state.SetBytesProcessed(state.iterations() * source.size() * 2);
}

// The floor of a run with the report: writing the report's own bytes (a copy of a finished report).
void reportFloor(benchmark::State& state, Kind k, qsizetype size) {
    const QString report = convert(k, text(k, size), true).txtLog;
    std::vector<char16_t> out(size_t(report.size()));
    for (auto _ : state) {
        std::memcpy(out.data(), report.utf16(), out.size() * sizeof(char16_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counted per source byte, so its rate compares directly with the run's.
    state.SetBytesProcessed(state.iterations() * text(k, size).size() * 2);
    state.counters["report_bytes"] = double(report.size() * 2);
}

// Compiling a table, as a run does when its table is not the one the run before it compiled.
template <class Compiled, class Table> void compileBench(benchmark::State& state, const Table& table) {
    for (auto _ : state) {
        const Compiled compiled(table);
        benchmark::DoNotOptimize(compiled.units());
    }
}

/// Keeps every run's seconds per iteration for the ratio table.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

std::string label(qsizetype size) {
    return std::to_string(size >> 20) + "MiB";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    for (const qsizetype size : Sizes) {
        benchmark::RegisterBenchmark(("Floor/Copy/" + label(size)).c_str(), floorCopy, size)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Floor/Lookup/" + label(size)).c_str(), floorLookup, size)
            ->Unit(benchmark::kMillisecond);
        for (const Kind k : {Kind::LatinToCyrillic, Kind::CyrillicToLatin, Kind::Additional}) {
            const std::string base = std::string(kindName(k)) + "/";
            benchmark::RegisterBenchmark((base + "ReportOff/" + label(size)).c_str(), runBench, k, size,
                                         false)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((base + "ReportOn/" + label(size)).c_str(), runBench, k, size, true)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((base + "ReportFloor/" + label(size)).c_str(), reportFloor, k, size)
                ->Unit(benchmark::kMillisecond);
        }
    }
    static const engine::StandardTable standard = engine::defaultStandardTable();
    static const engine::AdditionalTable additional = additionalTable();
    static const engine::AdditionalTable large = bench::largeAdditionalTable(100'000);
    benchmark::RegisterBenchmark("Compile/LatinToCyrillic",
                                 compileBench<engine::CompiledLatinTable, engine::StandardTable>, standard)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Compile/CyrillicToLatin",
                                 compileBench<engine::CompiledCyrillicTable, engine::StandardTable>, standard)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Compile/AdditionalTable",
                                 compileBench<engine::CompiledAdditionalTable, engine::AdditionalTable>,
                                 additional)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Compile/AdditionalTable/100kPairs",
                                 compileBench<engine::CompiledAdditionalTable, engine::AdditionalTable>,
                                 large)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    auto rate = [&](const std::string& name, qsizetype size) {
        const auto it = collector.seconds.find(name);
        return it == collector.seconds.end() ? 0.0 : double(size) * 2 / it->second / 1e6;
    };
    std::printf("\n%-34s %12s %10s %14s\n", "case", "MB/s (UTF-16)", "x lookup", "x report floor");
    for (const qsizetype size : Sizes) {
        const double lookup = rate("Floor/Lookup/" + label(size), size);
        std::printf("%-34s %12.0f %10.2f\n", ("Floor/Copy/" + label(size)).c_str(),
                    rate("Floor/Copy/" + label(size), size),
                    rate("Floor/Copy/" + label(size), size) / lookup);
        std::printf("%-34s %12.0f %10.2f\n", ("Floor/Lookup/" + label(size)).c_str(), lookup, 1.0);
        for (const Kind k : {Kind::LatinToCyrillic, Kind::CyrillicToLatin, Kind::Additional}) {
            const std::string base = std::string(kindName(k)) + "/";
            const double off = rate(base + "ReportOff/" + label(size), size);
            const double on = rate(base + "ReportOn/" + label(size), size);
            const double floor = rate(base + "ReportFloor/" + label(size), size);
            std::printf("%-34s %12.0f %10.2f\n", (base + "ReportOff/" + label(size)).c_str(), off,
                        off / lookup);
            std::printf("%-34s %12.0f %10.2f %14.2f\n", (base + "ReportOn/" + label(size)).c_str(), on,
                        on / lookup, on / floor);
        }
    }
    std::printf("\n%-34s %12s\n", "linearity (10 MiB time / 1 MiB)", "ratio");
    for (const auto& [name, secs] : collector.seconds) {
        const std::string small = "/1MiB";
        if (name.size() > small.size() &&
            name.compare(name.size() - small.size(), small.size(), small) == 0) {
            const std::string big = name.substr(0, name.size() - small.size()) + "/10MiB";
            if (collector.seconds.count(big))
                std::printf("%-34s %12.2f\n", name.substr(0, name.size() - small.size()).c_str(),
                            collector.seconds[big] / secs);
        }
    }
    benchmark::Shutdown();
    return 0;
}
