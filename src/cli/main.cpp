#include "ConvertTool.h"
#include "StandardStreams.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    // First, so that nothing opened later takes the number of a closed standard stream.
    cli::StandardStreams streams = cli::openStandardStreams();
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return cli::runConvertTool(arguments, *streams.in, *streams.out, *streams.err);
}
