#pragma once

#include <QStringList>

class QIODevice;

namespace cli {

/// The console converter, over the same run as the window (`arguments` without the program's
/// name; `--help` lists the options):
///   tavrolin-convert [-d lr|rl|ENTRY] [-t] [-s FILE] [-r FILE] [-o OUT] [-l] [-e NAME] [--verbose]
///                    [FILE...]
/// Each FILE, or `in` for "-" or when none is given, is converted in turn and its result written
/// to `out` as UTF-8, byte for byte; the status line of each run goes to `err`.
///
/// Plain text streams (see streamText()): standard input, a regular file or a FIFO of any other
/// name is read in blocks and converted and written as it arrives, in memory that does not grow
/// with it, with no size limit; the encoding is decided on its first 64 KiB, later bytes that are
/// no UTF-8 in a UTF-8 text read as Windows-1251; a NUL character stops it with status 2, the
/// output written by then being the result of the text before it. From a pipe each line's
/// result is written when the line has arrived. A folder, a device (/dev/zero) or a socket is
/// refused. The report streams into the --report file, with no size limit.
///
/// Read whole by files::readDocument as the window's Open reads them, and refused as Open
/// refuses them (NUL characters, over 64 MiB, missing, no regular file, unreadable, an ".rtf"
/// that is no RTF): files named ".txt" or ".rtf" in any letter case (they have layouts of their
/// own; a ".txt" without the saved-translation headings keeps its line ends), and every input
/// when --save is given, which writes the joined sources and results as Save as does (RTF when
/// OUT ends in ".rtf" in any letter case, the two-section text layout otherwise).
/// --report and --save write by files::FileWriter's rules; a --report or --save name that is the
/// file `out` or `err` writes goes into that stream instead. Every write is checked, and `out` is
/// flushed and closed at the end.
/// Returns the exit status: 0 on success, 2 on a bad argument or a file or stream that cannot be
/// read or written, with one line on `err` saying why and one pointing to --help.
int runConvertTool(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err);

} // namespace cli
