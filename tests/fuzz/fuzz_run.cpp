// The run over any text with any standard table and additional table, in all three directions.
#include "FuzzInput.h"

#include <cstdlib>

namespace {

class Checker : public run::RunObserver {
public:
    void progress(const run::RunProgress& p) override {
        if (p.value < last)
            std::abort();
        last = p.value;
    }
    qint64 last = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Case c = fuzz::readCase(data, size);
    engine::EngineState state;
    Checker checker;
    const run::RunResult r = run::convertLoaded(c.input, QTime(1, 2, 3), c.table, c.additional, state,
                                                &checker, [] { return QTime(1, 2, 4); });
    const qsizetype length = r.sourceLength;
    // Every step consumes at least one character and produces at most as much as its longest
    // table value (three units for the standard table, two for x and q).
    if (r.outcome != run::RunOutcome::Finished || checker.last > length)
        std::abort();
    if (!r.txtLog.endsWith(run::timeText(QTime(1, 2, 4))))
        std::abort();
    return 0;
}
