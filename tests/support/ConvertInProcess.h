#pragma once

#include "ConvertTool.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

/// The console converter run in this process over buffers.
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

} // namespace convertinprocess
