// The dictionary-guided reading of words: a word read for the first time (the lattice, the
// dictionary's checks), on one thread and on several sharing one reader, and a word read again
// (the thread's own cache). The words are stems of the installed hunspell dictionary written in
// Latin letters by the default table, each once, so that every first read is a new word.
#include "dictionary/Speller.h"
#include "dictionary/WordReader.h"
#include "engine/StandardTable.h"
#include "run/TranslationRun.h"

#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

struct Words {
    std::shared_ptr<const dictionary::Speller> speller = dictionary::Speller::open();
    QStringList latin;
    QStringList table; // the table's reading of each
};

const Words& words() {
    static const Words w = [] {
        Words out;
        if (!out.speller)
            return out;
        QFile dic(out.speller->dicPath());
        if (!dic.open(QIODevice::ReadOnly))
            return out;
        const QRegularExpression russian(QStringLiteral("^[а-я]{3,}$"));
        QStringList stems;
        int line = 0;
        while (!dic.atEnd() && stems.size() < 20000) {
            const QString stem = QString::fromUtf8(dic.readLine()).section(u'/', 0, 0).trimmed();
            if (++line % 7 == 0 && russian.match(stem).hasMatch())
                stems << stem;
        }
        auto convert = [](const QString& text, const QString& direction) {
            run::RunInput input;
            input.srcText = text;
            input.direction = direction;
            engine::StandardTable table = engine::defaultStandardTable();
            engine::EngineState state;
            return run::convertLoaded(input, QTime(0, 0), table, {}, state).endText;
        };
        out.latin = convert(stems.join(u'\n'), run::NaTranslateRL).split(u'\n');
        out.table = convert(out.latin.join(u'\n'), run::NaTranslateLR).split(u'\n');
        return out;
    }();
    return w;
}

// Every word read once by a new reader, on `threads` threads that share it.
void BM_FirstRead(benchmark::State& state) {
    const Words& w = words();
    if (w.latin.isEmpty()) {
        state.SkipWithError("hunspell-ru is not installed");
        return;
    }
    const int threads = int(state.range(0));
    for (auto _ : state) {
        const dictionary::WordReader reader(w.speller, engine::defaultStandardTable());
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                for (qsizetype k = t; k < w.latin.size(); k += threads)
                    benchmark::DoNotOptimize(reader.read(w.latin[k], w.table[k]));
            });
        for (std::thread& t : pool)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * w.latin.size());
    state.SetLabel(std::to_string(w.latin.size()) + " words, " + std::to_string(threads) + " threads");
}
BENCHMARK(BM_FirstRead)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same words read again by the thread that read them.
void BM_ReadAgain(benchmark::State& state) {
    const Words& w = words();
    if (w.latin.isEmpty()) {
        state.SkipWithError("hunspell-ru is not installed");
        return;
    }
    const dictionary::WordReader reader(w.speller, engine::defaultStandardTable());
    for (qsizetype k = 0; k < w.latin.size(); ++k)
        reader.read(w.latin[k], w.table[k]);
    for (auto _ : state)
        for (qsizetype k = 0; k < w.latin.size(); ++k)
            benchmark::DoNotOptimize(reader.read(w.latin[k], w.table[k]));
    state.SetItemsProcessed(state.iterations() * w.latin.size());
}
BENCHMARK(BM_ReadAgain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
