#include "platform/Platform.h"

#include "settings/Reg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QTemporaryFile>
#include <windows.h>
#endif

#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/mman.h>
#endif

#include <bit>
#include <cstdint>
#include <thread>

namespace platform {

namespace {

const QString SymbolsFileName = QStringLiteral("Symbols.ini");

} // namespace

void initApplicationIdentity() {
    QCoreApplication::setOrganizationName(settings::Company);
    QCoreApplication::setApplicationName(settings::SectionApp);
}

QString programFolder() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString programBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString joinFolderAndFile(const QString& folder, const QString& name, QChar separator) {
    if (folder.endsWith(separator))
        return folder + name;
    return folder + separator + name;
}

bool isFolderWritable(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
#ifdef Q_OS_WIN
    // Without NTFS permission lookup QFileInfo::isWritable only sees the read-only attribute, which
    // folders such as Program Files do not carry; creating a file is the one reliable test.
    QTemporaryFile probe(
        joinFolderAndFile(QDir::toNativeSeparators(folder), QStringLiteral("tavrolin-XXXXXX.tmp")));
    return probe.open();
#else
    return QFileInfo(folder).isWritable();
#endif
}

QString symbolsFilePath() {
    return symbolsFilePathIn(programFolder());
}

namespace {

/// Beside the program in a writable folder, else in the per-user data folder (created when
/// `create` says so).
QString symbolsFileIn(const QString& folder, bool create) {
    if (isFolderWritable(folder))
        return joinFolderAndFile(folder, SymbolsFileName);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (create)
        QDir().mkpath(data);
    return joinFolderAndFile(QDir::toNativeSeparators(data), SymbolsFileName);
}

} // namespace

QString symbolsFilePathIn(const QString& folder) {
    return symbolsFileIn(folder, true);
}

QString symbolsFileLocation() {
    return symbolsFileIn(programFolder(), false);
}

QString exampleTablesFor(const QString& folder) {
    if (isFolderWritable(folder))
        return {};
    const QString shipped = QStringLiteral("tavrolin/") + SymbolsFileName;
    const QString beside = QDir::cleanPath(QDir(folder).filePath(QStringLiteral("../share/") + shipped));
    if (QFileInfo(beside).isFile())
        return beside;
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, shipped);
}

QString firstRunFileFolder(const QString& folder) {
    return isFolderWritable(folder) ? folder : QDir::toNativeSeparators(QDir::homePath());
}

QString runtimeFolder() {
#ifdef Q_OS_WIN
    // Windows reports the user's profile folder as its runtime location; the temporary folder is
    // per user there as well and is the place for such short-lived files.
    return QDir::tempPath();
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
#endif
}

void adviseHugePages(void* data, std::size_t bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // Written in 2 MiB pages, a large text takes a few hundred times fewer page faults.
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (from + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t last = (from + bytes) & ~(Huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

int usableCores() {
#if defined(Q_OS_LINUX)
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
        return CPU_COUNT(&mask);
#elif defined(Q_OS_WIN)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(std::uint64_t(process));
#endif
    const int cores = int(std::thread::hardware_concurrency());
    return cores > 0 ? cores : 1;
}

} // namespace platform
