#pragma once

// The tables of a test row's entries, for the tests that run the walk's blocks on chosen tables.

#include "engine/Engine.h"
#include "engine/StandardTable.h"

#include <QStringList>

namespace entrytables {

struct EntryTables {
    engine::StandardTable standard;
    engine::AdditionalTable additional;
};

/// "index=entry" changes of the default standard table when `standard`, else the "key=value"
/// pairs of an additional table.
inline EntryTables tablesOf(bool standard, const QStringList& entries) {
    EntryTables t{engine::defaultStandardTable(), {}};
    for (const QString& e : entries) {
        const qsizetype eq = e.indexOf(u'=');
        if (standard) {
            t.standard[e.left(eq).toUInt()] = e.mid(eq + 1);
        } else {
            t.additional.keys << e.left(eq);
            t.additional.values << e.mid(eq + 1);
        }
    }
    t.additional.count = qint32(t.additional.keys.size());
    return t;
}

} // namespace entrytables
