#pragma once

#include <QIODevice>

#include <memory>

namespace cli {

/// The console program's standard input, output and error as devices whose failures carry the
/// system's reason. Every write is unbuffered, so a failing one fails at once, with its errno.
struct StandardStreams {
    std::unique_ptr<QIODevice> in;
    std::unique_ptr<QIODevice> out;
    std::unique_ptr<QIODevice> err;
};

/// Call first in main(), before anything opens a file. A standard stream that the caller closed
/// (`>&-`) gets /dev/null in its place, so that no file opened later takes its number and gets
/// written by mistake; reading or writing it still fails, with "Bad file descriptor" (a closed
/// standard error simply stays silent).
StandardStreams openStandardStreams();

} // namespace cli
