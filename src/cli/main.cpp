#include "ConvertTool.h"
#include "NativeNames.h"
#include "StandardStreams.h"
#include "platform/Platform.h"

#include <QCoreApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char* argv[]) {
    // First, so that nothing opened later takes the number of a closed standard stream.
    cli::StandardStreams streams = cli::openStandardStreams();
#if defined(__GLIBC__)
    // Each part a worker converts allocates and frees buffers of a few hundred kilobytes: kept
    // in the heap, not mapped and unmapped each time, their pages are not cleared again.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
    QCoreApplication application(argc, argv);
    // The per-user folders the window keeps its files in (its Symbols.ini) are named by these.
    platform::initApplicationIdentity();
#ifdef Q_OS_UNIX
    // File names as the system gives them, bytes that need not be valid UTF-8.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(cli::fromNativeName(QByteArray(argv[i])));
#else
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
#endif
    return cli::runConvertTool(arguments, *streams.in, *streams.out, *streams.err);
}
