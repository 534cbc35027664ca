// Memory of a compiled additional table per pair: builds a table of N pairs (keys of one to
// five Latin letters, values of one to three Cyrillic letters, as a large Symbols.ini holds),
// compiles it and prints the heap the compiled table takes, per pair.
//   table_memory [PAIRS] [distinct]   (default 10,000,000; distinct: every key of five letters
//   and different)
#include "engine/Compiled.h"

#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

int main(int argc, char** argv) {
    const qsizetype pairs = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const bool distinct = argc > 2 && std::strcmp(argv[2], "distinct") == 0;
    QRandomGenerator rng(17);
    engine::AdditionalTable table;
    table.keys.reserve(pairs);
    table.values.reserve(pairs);
    for (qsizetype p = 0; p < pairs; ++p) {
        QString key(distinct ? 5 : 1 + int(rng.bounded(5)), Qt::Uninitialized);
        qsizetype n = p;
        for (QChar& c : key) {
            c = QChar(char16_t(u'a' + (distinct ? n % 26 : rng.bounded(26))));
            n /= 26;
        }
        QString value(1 + int(rng.bounded(3)), Qt::Uninitialized);
        for (QChar& c : value)
            c = QChar(char16_t(u'а' + rng.bounded(32)));
        table.keys << key;
        table.values << value;
    }
    table.count = qint32(pairs);
    const std::size_t before = heapInUse();
    std::size_t during = 0;
    {
        const engine::CompiledAdditionalTable compiled(table);
        during = heapInUse();
    }
    const double perPair = double(during - before) / double(pairs);
    std::printf("pairs %lld  compiled table %.1f MiB  %.1f bytes per pair\n", static_cast<long long>(pairs),
                double(during - before) / (1024.0 * 1024.0), perPair);
    return 0;
}
