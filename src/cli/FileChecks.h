#pragma once

#include "CommandLine.h"

class QFile;
class QIODevice;

namespace cli {

/// Whether the path names the very file or pipe that the stream writes, as `--save
/// /dev/stdout` does: it is written through the stream (a file is never replaced then).
bool isFileOf(const QString& path, QIODevice& stream);

/// Opens a named input by the system's bytes of its name: a regular file, or unless
/// `regularOnly` a FIFO (read as standard input is, as `cat` reads it). Folders, devices and
/// sockets are refused: a device such as /dev/zero would be read without end.
Step<void> openInput(QFile& file, const QString& name, bool regularOnly);

/// Refuses, before anything is written, to write over an input: the report or the saved
/// document named as one, or standard output going into one (as `cat` refuses it).
Step<void> checkNoInputIsWritten(const Options& o, QIODevice& in, QIODevice& out);

} // namespace cli
