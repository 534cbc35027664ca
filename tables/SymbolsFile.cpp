#include "tables/SymbolsFile.h"

#include "app/TextEncoding.h"

#include <QFile>

namespace tables {

// Provisional reader: one item per line.
engine::AdditionalTable loadAdditionalTable(const QString& FullSymbFileName, const QString& directionEntry) {
    engine::AdditionalTable t;
    QFile f(FullSymbFileName);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const QString text = app::decodeText(f.readAll());
    qint16 dir = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        while (line.startsWith(u' '))
            line.remove(0, 1);
        if (line.startsWith(u"LNG")) {
            const QString name = line.mid(4);
            dir = name == directionEntry ? 1 : (name + QStringLiteral(" <-")) == directionEntry ? 2 : 0;
        } else if (line.startsWith(u"Tr") && dir != 0) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString src = line.mid(2, eq - 2);
            const QString dst = line.mid(eq + 1);
            t.keys << (dir == 1 ? src : dst);
            t.values << (dir == 1 ? dst : src);
            ++t.count;
        }
    }
    return t;
}

} // namespace tables
