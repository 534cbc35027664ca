#pragma once

#include "run/StreamingRun.h"

#include <QString>

#include <algorithm>

/// Gathers what a streaming run emits.
class GatherSink : public run::StreamSink {
public:
    void result(QStringView units) override { text += units; }
    void report(QStringView units) override { log += units; }
    QString text;
    QString log;
};

/// Feeds `text` to `run` in slices of `slice` units, then finishes the run.
inline void feedInSlices(run::StreamingRun& run, QStringView text, qsizetype slice, run::StreamSink& sink) {
    for (qsizetype at = 0; at < text.size(); at += slice)
        run.feed(text.sliced(at, std::min(slice, text.size() - at)), sink);
    run.finish(sink);
}
