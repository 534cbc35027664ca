#pragma once

#include "engine/StandardTable.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace engine {

/// The additional table as a step uses it: the pairs of the selected table, already turned the
/// way the direction entry asks (key = what is searched for in the text).
struct AdditionalTable {
    QStringList keys;
    QStringList values;
    qint32 count = 0;
    /// 0 none, 1 from source to target, 2 from target to source.
    qint16 AddDirection = 0;
    /// What keys and values may point into without owning it (QString::fromRawData), kept as
    /// long as any copy of the table is.
    std::shared_ptr<const void> storage;
};

/// What a run shares with the window: the window reaches StopTrans through it to ask a running
/// conversion to stop.
struct EngineState {
    /// 1 = a stop of the running conversion has been requested.
    std::atomic<qint16> StopTrans{0};
};

} // namespace engine
