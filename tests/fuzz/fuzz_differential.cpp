// The real run against the plain step algorithm: any difference in result, report or status aborts.
#include "FuzzInput.h"
#include "ReferenceRun.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Case c = fuzz::readCase(data, size);
    if (c.input.srcText.size() > 4096)
        return 0; // the plain algorithm is slow; longer texts add nothing here
    const QTime start(23, 59, 59);
    const QTime end(0, 0, 1);
    engine::EngineState state;
    const run::RunResult real =
        run::convertLoaded(c.input, start, c.table, c.additional, state, nullptr, [end] { return end; });
    const run::RunResult expected = referenceRun(c.input, c.table, c.additional, start, end);
    if (real.endText != expected.endText || real.txtLog != expected.txtLog ||
        real.status != expected.status || real.progressMaximum != expected.progressMaximum) {
        std::fprintf(stderr, "mismatch for source \"%s\"\n", c.input.srcText.toUtf8().constData());
        std::abort();
    }
    return 0;
}
