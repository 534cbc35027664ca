// Reading the standard table from a settings section that holds much else (here junk keys):
// the table must cost one parse of the section's file, not one per letter.
#include "engine/StandardTable.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A Symbols section of `junk` keys besides the 33 letters, written straight as its file.
void writeSection(int junk) {
    tables::SaveDefaultStandardTable();
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, settings::Company, settings::SectionSymbols)
            .fileName();
    QFile out(file);
    if (!out.open(QIODevice::Append))
        qFatal("cannot write %s", qPrintable(file));
    QByteArray lines;
    for (int i = 0; i < junk; ++i)
        lines += "junk" + QByteArray::number(i) + "=x\n";
    out.write(lines);
}

struct Store {
    QTemporaryDir dir;
    Store() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
};

void BM_OneValue(benchmark::State& state) {
    Store store;
    writeSection(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(settings::GetRegString(settings::Company, settings::SectionSymbols,
                                                        QStringLiteral("а"), QStringLiteral("No")));
    state.counters["keys"] = static_cast<double>(state.range(0));
}

void BM_LoadStandartSymbols(benchmark::State& state) {
    Store store;
    writeSection(static_cast<int>(state.range(0)));
    engine::StandardTable table;
    for (auto _ : state) {
        tables::LoadStandartSymbols(table);
        benchmark::DoNotOptimize(table);
    }
    if (table[0] != QStringLiteral("a"))
        state.SkipWithError("the table was not read");
    state.counters["keys"] = static_cast<double>(state.range(0));
}

void BM_SaveStandardTable(benchmark::State& state) {
    Store store;
    writeSection(static_cast<int>(state.range(0)));
    const engine::StandardTable table = engine::defaultStandardTable();
    for (auto _ : state)
        tables::SaveStandardTable(table);
    state.counters["keys"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_OneValue)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStandartSymbols)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStandardTable)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
#ifdef Q_OS_WIN
    // The store is the registry there, which a temporary folder cannot stand in for.
    std::puts("bench_settings: skipped, the settings store is the registry");
    return 0;
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
