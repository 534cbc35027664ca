#include "FileChecks.h"

#include "NativeNames.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {

namespace {

/// A regular file or a pipe by its device and inode, as `cat` tells its input from its output.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool regular = false; ///< a regular file, else a pipe or FIFO
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

#ifdef Q_OS_UNIX
std::optional<FileId> fileIdOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
        return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino), S_ISREG(st.st_mode)};
}
#endif

/// The regular file or FIFO the path leads to (through links), if it is one.
std::optional<FileId> fileId(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(toNativeName(path).constData(), &st) == 0)
        return fileIdOf(st);
#else
    Q_UNUSED(path);
#endif
    return std::nullopt;
}

/// The regular file or pipe a stream reads or writes, if it is one.
std::optional<FileId> fileId(QIODevice& stream) {
#ifdef Q_OS_UNIX
    auto* file = qobject_cast<QFileDevice*>(&stream);
    struct stat st {};
    if (file && file->handle() >= 0 && ::fstat(file->handle(), &st) == 0)
        return fileIdOf(st);
#else
    Q_UNUSED(stream);
#endif
    return std::nullopt;
}

} // namespace

bool isFileOf(const QString& path, QIODevice& stream) {
    const std::optional<FileId> named = fileId(path);
    return named && named == fileId(stream);
}

Step<void> openInput(QFile& file, const QString& name, bool regularOnly) {
#ifdef Q_OS_UNIX
    const QByteArray native = toNativeName(name);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return inputFailure(fileErrorText({files::FileErrorKind::CannotOpen, name, qt_error_string(errno)}));
    const bool readable = S_ISREG(st.st_mode) || (!regularOnly && S_ISFIFO(st.st_mode));
    if (!readable)
        return inputFailure(fileErrorText({files::FileErrorKind::NotAFile, name, QString()}));
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return inputFailure(fileErrorText({files::FileErrorKind::CannotOpen, name, qt_error_string(error)}));
    }
#else
    Q_UNUSED(regularOnly);
    const QFileInfo info(name);
    if (!info.exists())
        return inputFailure(fileErrorText({files::FileErrorKind::Missing, name, QString()}));
    if (!info.isFile())
        return inputFailure(fileErrorText({files::FileErrorKind::NotAFile, name, QString()}));
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly))
        return inputFailure(fileErrorText({files::FileErrorKind::CannotOpen, name, file.errorString()}));
#endif
    return {};
}

Step<void> checkNoInputIsWritten(const Options& o, QIODevice& in, QIODevice& out) {
    std::vector<std::pair<QString, FileId>> inputs;
    for (const QString& name : o.inputs)
        if (const std::optional<FileId> id = name == u"-" ? fileId(in) : fileId(name); id && id->regular)
            inputs.emplace_back(name, *id);
    const auto inputOf = [&](const std::optional<FileId>& id) -> std::optional<QString> {
        for (const auto& [name, input] : inputs)
            if (id == input)
                return name;
        return std::nullopt;
    };
    for (const auto& [option, path] : {std::pair{"--report", o.report}, std::pair{"--save", o.save}})
        if (!path.isEmpty())
            if (const std::optional<QString> input = inputOf(fileId(path)))
                return failure(QStringLiteral("%1 %2 is the input %3: it is never written over")
                                   .arg(QLatin1String(option), path, shownName(*input)));
    if (const std::optional<QString> input = inputOf(fileId(out)))
        return failure(QStringLiteral("%1: input file is output file").arg(shownName(*input)));
    return {};
}

} // namespace cli
