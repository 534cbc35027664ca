#pragma once

#include "run/TranslationRun.h"

/// The translation run written plainly from its step algorithm, over the literal steps of
/// engine/Engine.h: every position is read as one-character strings, the groups are built by
/// concatenation and the report by appending. Slow, and the yardstick the real run is held to.
/// `start` and `end` are the run's two times of day; the additional table is used as loaded.
run::RunResult referenceRun(const run::RunInput& input, const engine::StandardTable& table,
                            const engine::AdditionalTable& additional, const QTime& start, const QTime& end,
                            qint64* steps = nullptr);
