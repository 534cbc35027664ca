#pragma once

#include "tables/SymbolsFile.h"
#include "text/Windows1251.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Small helpers for tests that write a Symbols.ini and look at what the readers make of it.

/// Writes bytes to a file; returns whether it worked.
/// The lines of the format's own example: two tables, a comment, a blank line, two pairs on
/// one line and a target holding "=".
inline QStringList formatExampleLines() {
    return {QStringLiteral("LNG Украинский"),
            QStringLiteral("Trje=є"),
            QStringLiteral("Trji=ї"),
            QStringLiteral("Tri=і"),
            QStringLiteral("Замечания к таблице"),
            QString(),
            QStringLiteral("LNG Знаки"),
            QStringLiteral("Tr(c)=©"),
            QStringLiteral("Tr<<=«,Tr>>=»"),
            QStringLiteral("Tr:-==тире")};
}

inline bool writeBytes(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

/// Lines joined with CR LF, in Windows-1251 as the program has always saved the file.
inline QByteArray cp1251Lines(const QStringList& lines) {
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return text::encodeWindows1251(text);
}

inline QByteArray utf8Lines(const QStringList& lines) {
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return text.toUtf8();
}

/// An item as a short readable text: "H:name" for a header, "P:source|target" for a pair.
inline QString describe(const tables::SymbolsItem& item) {
    switch (item.kind) {
    case tables::SymbolsItemKind::Header:
        return QStringLiteral("H:") + item.name;
    case tables::SymbolsItemKind::Pair:
        return QStringLiteral("P:") + item.source + QLatin1Char('|') + item.target;
    case tables::SymbolsItemKind::Other:
        break;
    }
    return QStringLiteral("O");
}

/// What readSymbolsFile passes on, described item by item.
inline QStringList readDescribed(const QString& fileName, tables::SymbolsReadStatus* status = nullptr) {
    QStringList items;
    const auto s = tables::readSymbolsFile(
        fileName, [&items](const tables::SymbolsItem& item) { items.append(describe(item)); });
    if (status)
        *status = s;
    return items;
}
