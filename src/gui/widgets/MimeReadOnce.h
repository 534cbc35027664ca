#pragma once

#include <QStringList>

class QMimeData;

namespace widgets {

/// What a paste or a drop brings, read from its source once.
struct Brought {
    QStringList files; ///< local files only; when there are any, `text` is not read
    QString text;
};

/// Each read of a clipboard's or a drag's data may wait for its owner, and the events handled
/// meanwhile may delete the data object (the owner went away): each read is checked, and nothing
/// need read the source after this.
Brought readOnce(const QMimeData* source);
/// Whether the source has something to insert, from its formats alone (asked while a drag
/// moves and before the context menu).
bool canInsert(const QMimeData* source);

} // namespace widgets
