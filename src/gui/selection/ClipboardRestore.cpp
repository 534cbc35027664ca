#include "selection/ClipboardRestore.h"

#include <QStringList>

namespace selection {

Restore planRestore(bool hadOwner, bool saved, bool stillOurs) {
    if (!stillOurs)
        return Restore::Leave;
    if (saved)
        return Restore::Saved;
    return hadOwner ? Restore::KeepResult : Restore::Clear;
}

std::unique_ptr<QMimeData> copyOf(const QMimeData* data) {
    auto copy = std::make_unique<QMimeData>();
    if (data == nullptr)
        return copy;
    const QStringList formats = data->formats();
    for (const QString& format : formats) {
        const QByteArray bytes = data->data(format);
        // A format its owner offers but gives nothing for is not kept: it would come back empty.
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    return copy;
}

} // namespace selection
