#pragma once

#include <QStringList>

class QIODevice;

namespace cli {

/// The console converter, over the same run as the window (`arguments` without the program's
/// name; `--help` lists the options):
///   tavrolin-convert [-d lr|rl|ENTRY] [-t] [-s FILE] [-r FILE] [-o OUT] [-l] [-e NAME] [--verbose]
///                    [FILE...]
/// Each FILE, or `in` for "-" or when none is given, is converted in turn and its result written
/// to `out` as UTF-8, byte for byte. A successful run writes nothing to `err` but, with
/// --verbose, the encoding and the status line of each input. Without --symbols the tables
/// are those of the Symbols.ini the window reads (platform::symbolsFileLocation()), when it is
/// there.
///
/// Text streams (see streamText()): standard input, a regular file or a FIFO of any name, a
/// ".txt" too, is read in slices and converted and written as it arrives, in memory that does
/// not grow with it, with no size limit; a NUL character stops it, the output written by then
/// being the result of the text before it. From a pipe each line's result is written when the
/// line has arrived. A folder, a device (/dev/zero) or a socket is refused. The report streams
/// into the --report file, with no size limit.
///
/// Read whole by files::readDocument as the window's Open reads them, and refused as Open
/// refuses them (NUL characters, over 64 MiB, missing, no regular file, unreadable, an ".rtf"
/// that is no RTF): a ".txt" (in any letter case) whose first line is the saved translation's
/// source heading, an ".rtf", and every input when --save is given, which writes the joined
/// sources and results as Save as does (RTF when OUT ends in ".rtf" in any letter case, the
/// two-section text layout otherwise).
/// --report and --save write by files::FileWriter's rules; a --report or --save name that is the
/// file (or pipe) `out` or `err` writes goes into that stream instead, a report after each
/// input's result, its last line ended. Nothing is written when --report or --save names a file
/// the run reads (an input, the tables file, a file of the settings store) or both name one
/// file, or when `out` goes into a file read (checkNoInputIsWritten()). Every write is checked;
/// `out` is checked before anything is written and again when it is flushed and closed at the
/// end, so that a closed or full one fails even with nothing to write.
/// Returns the exit status: 0 on success; 1 when an input could not be read, which is said in
/// one line on `err` and skipped, the others being converted; 2 on bad usage or an output that
/// cannot be written, with one line on `err` saying why and one pointing to --help.
int runConvertTool(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err);

} // namespace cli
