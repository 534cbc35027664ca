#pragma once

#include "ConvertTool.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

/// The console converter run in this process over buffers, and small file helpers around it.
namespace convertinprocess {

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

inline Outcome convert(const QStringList& args, const QByteArray& input = {}) {
    QByteArray inBytes = input;
    QBuffer in(&inBytes);
    in.open(QIODevice::ReadOnly);
    Outcome o;
    QBuffer out(&o.out);
    QBuffer err(&o.err);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    o.status = cli::runConvertTool(args, in, out, err);
    return o;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace convertinprocess
