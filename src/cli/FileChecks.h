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

/// Refuses, before anything is written, to write over a file the run reads, or one output over
/// another: the report or the saved document named as an input, the tables file or a file of
/// the settings store (the standard table's among them), or both named as one file; standard
/// output going into one of the files read (as `cat` refuses it). Files are told by device and
/// inode, names of no file yet by the canonical path they would be made at. With
/// --list-directions no input is read.
Step<void> checkNoInputIsWritten(const Options& o, QIODevice& in, QIODevice& out);

} // namespace cli
