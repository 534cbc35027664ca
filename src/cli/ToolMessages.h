#pragma once

#include "base/Expected.h"
#include "files/FileError.h"

#include <QString>

class QIODevice;

namespace cli {

inline constexpr char Program[] = "tavrolin-convert";

/// A failure with this text: of one input, which is then skipped (exit status 1 at the end), or
/// of the whole run, which ends it with exit status 2.
struct Failure {
    QString text;
    bool skipsInput = false;
    bool usage = false; ///< a command line the program cannot take: the help is pointed to
};

template <class T> using Step = base::Expected<T, Failure>;

base::Unexpected<Failure> failure(const QString& text);

/// A command line the program cannot take: it ends the run, and the message points to --help.
base::Unexpected<Failure> usageFailure(const QString& text);

/// A failure to read one input: it is said and skipped, and the others are converted.
base::Unexpected<Failure> inputFailure(const QString& text);

/// Writes one line of text; the file names in it come out as the system's bytes.
void writeLine(QIODevice& err, const QString& line);

/// A file name in a message, on one line as coreutils say it (quotedName()): "standard input"
/// for -.
QString shownName(const QString& path);

/// Why `device` failed, in the user's language where the system words it.
QString reasonOf(const QIODevice& device);

/// The console's text for a document that could not be read or written.
QString fileErrorText(const files::FileError& e);

/// Why a name that is not valid UTF-8 is refused where it is.
QString onlyInputs();

} // namespace cli
