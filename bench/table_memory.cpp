// Memory of a compiled additional table per pair: builds a table of N pairs (keys of one to
// five Latin letters, values of one to three Cyrillic letters, as a large Symbols.ini holds),
// compiles it and prints the heap the compiled table takes, per pair.
//   table_memory [PAIRS] [distinct]   (default 10,000,000; distinct: every key of five letters
//   and different)
#include "SampleText.h"

#include "engine/Compiled.h"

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
    const engine::AdditionalTable table = bench::largeAdditionalTable(pairs, distinct);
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
