#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/// Whole-file reads and writes for tests.
namespace testfiles {

/// Writes bytes to a new or emptied file; false when it could not be written whole.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace testfiles
