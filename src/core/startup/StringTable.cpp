/*
 * Serves interface texts from a JSON resource that is parsed into a hash on the first lookup and
 * shared by every later one.
 */
#include "startup/StringTable.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace startup {

namespace {

struct Entry {
    QString english;
    QString russian;
};

// The table ships inside the program (resources/strings.json), so it is read once.
const QHash<int, Entry>& table() {
    // Initialised on the first call, once even when threads race; the references handed out stay
    // valid until exit.
    static const QHash<int, Entry> entries = [] {
        QHash<int, Entry> result;
        QFile file(QStringLiteral(":/strings/strings.json"));
        // A failed open is remembered too: the table stays empty and each lookup gives an empty
        // text.
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
        for (const auto& row : rows) {
            const QJsonObject o = row.toObject();
            // With a repeated id the later row wins; a row lacking a numeric id lands under 0.
            result.insert(
                o.value(QLatin1String("id")).toInt(),
                Entry{o.value(QLatin1String("en")).toString(), o.value(QLatin1String("ru")).toString()});
        }
        return result;
    }();
    return entries;
}

} // namespace

QString LoadResString(int id, Language language) {
    const auto it = table().constFind(id);
    if (it == table().constEnd())
        return QString();
    return language == Language::Russian ? it->russian : it->english;
}

QList<int> stringIds() {
    QList<int> ids = table().keys();
    // QHash keeps no order of its own.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace startup
