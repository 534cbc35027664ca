#pragma once

#include <QStringList>

class QIODevice;

namespace cli {

/// The console converter, over the same run as the window:
///   tavrolin-convert [--direction lr|rl|ENTRY] [--default-table] [--symbols FILE] [--report FILE]
///                    [--save OUT] [FILE]
/// Reads FILE as the window's Open does (by its extension: the source part of a saved
/// translation, the plain text of an RTF document, any other file's text), or `in` when none is
/// given; converts it and writes the result to `out` as UTF-8, byte for byte; with --save also
/// writes source and result as Save as does (RTF when OUT ends in ".rtf" in any letter case, the
/// two-section text layout otherwise). The final status text goes to `err`. `arguments` excludes
/// the program name.
/// Returns the exit status: 0 on success, 2 on a bad argument or an unreadable file (with one
/// line on `err` saying why).
int runConvertTool(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err);

} // namespace cli
