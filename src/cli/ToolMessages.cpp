#include "ToolMessages.h"

#include "NativeNames.h"
#include "QuotedName.h"
#include "base/SystemReason.h"
#include "files/TextDocuments.h"

#include <QFileInfo>
#include <QIODevice>

#include <cerrno>

namespace cli {

base::Unexpected<Failure> failure(const QString& text) {
    return base::unexpected(Failure{text});
}

base::Unexpected<Failure> usageFailure(const QString& text) {
    return base::unexpected(Failure{text, false, true});
}

base::Unexpected<Failure> inputFailure(const QString& text) {
    return base::unexpected(Failure{text, true});
}

void writeLine(QIODevice& err, const QString& line) {
    err.write(toNativeName(line + u'\n'));
}

QString shownName(const QString& path) {
    return path == u"-" ? QStringLiteral("standard input") : quotedName(path);
}

QString reasonOf(const QIODevice& device) {
    return base::inUserLanguage(device.errorString());
}

QString fileErrorText(const files::FileError& e) {
    const QString name = shownName(e.path);
    switch (e.kind) {
    case files::FileErrorKind::Missing:
        return QStringLiteral("cannot read %1: %2").arg(name, base::systemReason(ENOENT));
    case files::FileErrorKind::NotAFile:
        // As cat says it.
        if (QFileInfo(e.path).isDir())
            return QStringLiteral("cannot read %1: %2").arg(name, base::systemReason(EISDIR));
        return QStringLiteral("cannot read %1: not a regular file (give - to read standard input)").arg(name);
    case files::FileErrorKind::TooLarge:
        return QStringLiteral("%1 is larger than %2 MiB, the most that is read")
            .arg(name)
            .arg(files::maxDocumentBytes / (1024 * 1024));
    case files::FileErrorKind::CannotOpen:
    case files::FileErrorKind::CannotRead:
        return QStringLiteral("cannot read %1: %2").arg(name, base::inUserLanguage(e.reason));
    case files::FileErrorKind::NotText:
        return QStringLiteral("%1 is not a text file: it holds NUL characters").arg(name);
    case files::FileErrorKind::NotRtf:
        return QStringLiteral("%1 is not an RTF document").arg(name);
    case files::FileErrorKind::UnknownEncoding:
        return QStringLiteral("unknown encoding %1").arg(e.reason);
    case files::FileErrorKind::CannotWrite:
        return QStringLiteral("cannot write %1: %2").arg(name, base::inUserLanguage(e.reason));
    case files::FileErrorKind::UnsupportedTarget:
        return QStringLiteral("cannot write %1: a block device or a socket is never written").arg(name);
    }
    return name;
}

QString onlyInputs() {
    return QStringLiteral("a name that is not valid UTF-8 is taken only for text inputs");
}

} // namespace cli
