/*
 * Reads URLs first and text second, with a QPointer that turns null if a call deletes the source.
 */
#include "widgets/MimeReadOnce.h"

#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace widgets {

Brought readOnce(const QMimeData* source) {
    const QPointer<const QMimeData> alive(source);
    Brought brought;
    const bool hasUrls = source->hasUrls();
    if (!alive)
        return brought;
    if (hasUrls) {
        const QList<QUrl> urls = source->urls();
        // The list is our own, so its files are kept even if the source is gone by now.
        for (const QUrl& url : urls)
            if (url.isLocalFile())
                brought.files << url.toLocalFile();
        // Web links alone leave files empty, so the text is still read.
        if (!alive || !brought.files.isEmpty())
            return brought;
    }
    const bool hasText = source->hasText();
    if (alive && hasText)
        brought.text = source->text();
    return brought;
}

bool canInsert(const QMimeData* source) {
    const QPointer<const QMimeData> alive(source);
    const bool hasUrls = source->hasUrls();
    return hasUrls || (alive && source->hasText());
}

} // namespace widgets
