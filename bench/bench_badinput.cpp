// What huge and hostile inputs cost: big Symbols.ini files through the direction list, the run's
// table loader and the viewer, and broken or huge documents through Open. Each grows linearly
// with its input, so the figures per megabyte stay flat from the small to the large argument.
#include "files/RtfReader.h"
#include "files/RtfWriter.h"
#include "files/TextDocuments.h"
#include "tables/AddSymbolsModel.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/DirectionEntries.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString written(const QString& name, const QByteArray& bytes) {
    const QString path = folder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

/// `tables` tables of about 500 bytes each with Cyrillic names, as a user's collection grows.
QByteArray manyTables(int tables) {
    const QByteArray pairs =
        QStringLiteral("Trshch=щ,Trsh=ш\r\nTrja=я\r\nЗамечание к таблице\r\n").toUtf8().repeated(8);
    QByteArray bytes;
    for (int t = 0; t < tables; ++t)
        bytes += QStringLiteral("LNG Таблица %1\r\n").arg(t).toUtf8() + pairs +
                 "Trt=" + QByteArray::number(t) + "\r\n";
    return bytes;
}

/// One table of `pairs` pairs.
QByteArray manyPairs(int pairs) {
    QByteArray bytes = "LNG Big\r\n";
    for (int i = 0; i < pairs; ++i)
        bytes += "Tr" + QByteArray::number(i) + "=" + QByteArray::number(pairs - i) + "\r\n";
    return bytes;
}

void BM_SymbolsManyTables(benchmark::State& state) {
    const int tables = int(state.range(0));
    const QByteArray bytes = manyTables(tables);
    const QString path = written(QStringLiteral("tables.ini"), bytes);
    const QString last = QStringLiteral("Таблица %1 <-").arg(tables - 1);
    for (auto _ : state) {
        auto entries = tables::LoadFile(path);
        auto table = tables::loadAdditionalTable(path, last);
        tables::AddSymbolsModel viewer;
        benchmark::DoNotOptimize(viewer.LoadSymbols(path));
        benchmark::DoNotOptimize(entries);
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void BM_SymbolsManyPairs(benchmark::State& state) {
    const QByteArray bytes = manyPairs(int(state.range(0)));
    const QString path = written(QStringLiteral("pairs.ini"), bytes);
    for (auto _ : state) {
        auto table = tables::loadAdditionalTable(path, QStringLiteral("Big"));
        tables::AddSymbolsModel viewer;
        benchmark::DoNotOptimize(viewer.LoadSymbols(path));
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

/// Open on a file of `bytes`, as the window reads it.
void openDocument(benchmark::State& state, const QString& name, const QByteArray& bytes) {
    const QString path = written(name, bytes);
    for (auto _ : state) {
        auto document = files::readDocument(path);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void BM_OpenOneLineWindows1251(benchmark::State& state) {
    openDocument(state, QStringLiteral("line.txt"), QByteArray(state.range(0), '\xE6'));
}

void BM_OpenEmptyLines(benchmark::State& state) {
    openDocument(state, QStringLiteral("lines.dat"), QByteArray("\r\n").repeated(state.range(0) / 2));
}

void BM_OpenRtfDeepNesting(benchmark::State& state) {
    openDocument(state, QStringLiteral("deep.rtf"), "{\\rtf1 a" + QByteArray(state.range(0), '{') + "b");
}

void BM_OpenRtfParagraphs(benchmark::State& state) {
    openDocument(state, QStringLiteral("paragraphs.rtf"),
                 "{\\rtf1 " + QByteArray("\\par ").repeated(state.range(0) / 5) + "}");
}

/// Every cut of one of the program's own RTF documents: what reading truncated downloads costs.
void BM_RtfEveryCut(benchmark::State& state) {
    const QString source = QStringLiteral("Привет, мир!\r\n").repeated(int(state.range(0)));
    const QByteArray own =
        files::plainTextToRtf(files::rtfDocumentText(source, QStringLiteral("Съешь\r\nещё")));
    for (auto _ : state) {
        for (qsizetype n = 0; n <= own.size(); n += 7)
            benchmark::DoNotOptimize(files::rtfPlainText(own.first(n)));
    }
    state.SetComplexityN(own.size());
}

} // namespace

BENCHMARK(BM_SymbolsManyTables)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolsManyPairs)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOneLineWindows1251)->Arg(2 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEmptyLines)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRtfDeepNesting)->Arg(2 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRtfParagraphs)->Arg(2 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfEveryCut)->Arg(10)->Arg(40)->Complexity(benchmark::oNSquared)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
