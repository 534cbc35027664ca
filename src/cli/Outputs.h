#pragma once

#include "ToolMessages.h"
#include "files/FileWriter.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QTemporaryFile>

#include <optional>

class QIODevice;

namespace cli {

/// Writes all of the bytes; a short write goes on with the rest, so that the failure reported is
/// the one that stopped the writing, with its reason.
Step<void> writeAll(QIODevice& out, QByteArrayView bytes, const QString& what);

/// Writes `text` as UTF-8.
Step<void> writeUtf8(QIODevice& out, QStringView text, const QString& what);

/// Whether the output can be written at all: a closed standard output or a full device fails
/// here, before anything is written.
Step<void> checkWritable(QIODevice& out, const QString& what);

/// Flushes and closes the output; a failure of either, or an output that checkWritable()
/// refuses, is a failure to write, even when nothing was written.
Step<void> closeOutput(QIODevice& out, const QString& what);

/// Where the report or the saved document goes: a file by the save rules, or one of the
/// program's own streams when the name is that stream's file. What is `gathered` for a stream
/// (the report, which streams beside the result) waits in a temporary file until endInput()
/// writes it after the input's result, so that the two never mix.
class Target {
public:
    Target(const QString& path, QIODevice& out, QIODevice& err, bool gathered);
    Step<void> open();
    Step<void> write(QByteArrayView bytes);
    /// Writes `text` as UTF-8.
    Step<void> writeUtf8(QStringView text);
    /// The input ended: what was gathered for it is written into the stream, its last line
    /// ended. In a file, what the next input writes begins on a new line.
    Step<void> endInput();
    Step<void> commit();

private:
    QString m_path;
    QString m_said; // in messages
    QIODevice* m_stream = nullptr;
    std::optional<files::FileWriter> m_file;
    std::optional<QTemporaryFile> m_gathered;
    QString m_gatheredName;    // for messages
    bool m_written = false;    // into the file, since the last input ended
    bool m_lineEndDue = false; // before what the next input writes into the file
};

/// Writes the document of Save as into the target, which is then put in place.
Step<void> save(Target& target, const QString& name, QStringView source, QStringView result);

} // namespace cli
