#include "FileChecks.h"

#include "NativeNames.h"
#include "settings/Reg.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>
#include <variant>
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

/// What a name leads to where outputs are compared: the regular file or FIFO it names (through
/// links), or for a name of no file yet the path it would be made at, its folder's canonical
/// path and its own name (through a dangling link, which writing follows). Nothing for a folder,
/// a device or a socket, which two outputs may share, and for a name in no folder.
using FileKey = std::variant<FileId, QByteArray>;

std::optional<FileKey> fileKey(const QString& path) {
#ifdef Q_OS_UNIX
    QByteArray native = toNativeName(path);
    for (int links = 0; links < 40; ++links) {
        struct stat st {};
        if (::stat(native.constData(), &st) == 0) {
            if (const std::optional<FileId> id = fileIdOf(st))
                return *id;
            return std::nullopt;
        }
        if (errno != ENOENT || ::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length == target.size())
            return std::nullopt;
        target.truncate(length);
        const qsizetype slash = native.lastIndexOf('/');
        native = target.startsWith('/') || slash < 0 ? target : native.left(slash + 1) + target;
    }
    if (errno != ENOENT)
        return std::nullopt;
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    char* real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return std::nullopt;
    QByteArray key(real);
    ::free(real);
    return key + '/' + native.sliced(slash + 1);
#else
    const QFileInfo info(path);
    if (info.exists())
        return info.isFile() ? std::optional<FileKey>(info.canonicalFilePath().toLower().toUtf8())
                             : std::nullopt;
    const QString folder = info.absoluteDir().canonicalPath();
    if (folder.isEmpty())
        return std::nullopt;
    return QString(folder + u'/' + info.fileName()).toLower().toUtf8();
#endif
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
    // What the run reads, as the messages call it.
    struct Read {
        const char* kind;
        QString name;
        FileKey key;
    };
    std::vector<Read> reads;
    if (!o.listDirections)
        for (const QString& name : o.inputs)
            if (const std::optional<FileId> id = name == u"-" ? fileId(in) : fileId(name); id && id->regular)
                reads.push_back({"input", shownName(name), *id});
    if (!o.symbols.isEmpty())
        if (const std::optional<FileKey> key = fileKey(o.symbols))
            reads.push_back({"tables file", shownName(o.symbols), *key});
    // The settings store, the standard table's section read by every run without -t: written
    // over, the window would lose the table and its settings, so neither section is ever
    // written, even by a run that does not read it.
    for (const QString& section : {settings::SectionSymbols, settings::SectionApp})
        if (const QString store = settings::sectionFileName(settings::Company, section); !store.isEmpty())
            if (const std::optional<FileKey> key = fileKey(store))
                reads.push_back({"settings file", shownName(store), *key});
    const auto readAs = [&](const std::optional<FileKey>& key) -> const Read* {
        for (const Read& read : reads)
            if (key == read.key)
                return &read;
        return nullptr;
    };
    const std::pair<const char*, QString> targets[] = {{"--report", o.report}, {"--save", o.save}};
    for (const auto& [option, path] : targets)
        if (!path.isEmpty())
            if (const Read* read = readAs(fileKey(path)))
                return failure(
                    QStringLiteral("%1 %2 is the %3 %4: it is never written over")
                        .arg(QLatin1String(option), shownName(path), QLatin1String(read->kind), read->name));
    if (!o.report.isEmpty() && !o.save.isEmpty())
        if (const std::optional<FileKey> report = fileKey(o.report); report && report == fileKey(o.save))
            return failure(QStringLiteral("--report %1 and --save %2 name one file: the one would be lost")
                               .arg(shownName(o.report), shownName(o.save)));
    if (const std::optional<FileId> id = fileId(out))
        if (const Read* read = readAs(FileKey(*id)))
            return failure(QStringLiteral("%1: input file is output file").arg(read->name));
    return {};
}

} // namespace cli
