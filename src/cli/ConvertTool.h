#pragma once

#include <QStringList>

class QIODevice;

namespace cli {

/// The console converter, over the same run as the window (`arguments` without the program's
/// name; `--help` lists the options):
///   tavrolin-convert [-d lr|rl|ENTRY] [-t] [-s FILE] [-r FILE] [-o OUT] [-l] [-e NAME] [--verbose]
///                    [FILE...]
/// Each FILE, or `in` for "-" or when none is given, is read by files::readDocument as the
/// window's Open reads it and refused as Open refuses it (NUL characters, over 64 MiB, missing,
/// no regular file, unreadable, an ".rtf" that is no RTF), except that a plain text keeps its
/// line ends; the inputs are converted one after the other and their results written to `out`
/// as UTF-8, byte for byte. --report writes the reports one after the other, --save the joined
/// sources and results as Save as does (RTF when OUT ends in ".rtf" in any letter case, the
/// two-section text layout otherwise), both by files::FileWriter's rules; a --report or --save
/// name that is the file `out` or `err` writes goes into that stream instead. The status line
/// of each run goes to `err`. Every write is checked, and `out` is flushed and closed at the end.
/// Returns the exit status: 0 on success, 2 on a bad argument or a file or stream that cannot be
/// read or written, with one line on `err` saying why and one pointing to --help.
int runConvertTool(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err);

} // namespace cli
