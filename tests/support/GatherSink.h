#pragma once

#include "run/StreamingRun.h"

#include <QString>

/// Gathers what a streaming run emits.
class GatherSink : public run::StreamSink {
public:
    void result(QStringView units) override { text += units; }
    void report(QStringView units) override { log += units; }
    QString text;
    QString log;
};
