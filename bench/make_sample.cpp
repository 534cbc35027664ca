// Writes about BYTES bytes of sample letter text as UTF-8 to standard output, in Russian
// ("russian") or written in Latin letters by the default table ("latin"), for the whole-process
// comparison of bench/run-benchmarks.sh.
#include "SampleText.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || (args[1] != u"latin" && args[1] != u"russian"))
        return 2;
    const qint64 bytes = args[2].toLongLong();
    const bool latin = args[1] == u"latin";
    // Russian letters take two bytes in UTF-8; the text has about one in six spaces and signs.
    const qsizetype characters = latin ? bytes : bytes * 100 / 183;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 2;
    constexpr qsizetype SliceChars = 16 << 20;
    // Slices of the same reproducible text, so a large file needs no large text in memory.
    const QString slice = latin ? bench::latinText(std::min(characters, SliceChars))
                                : bench::russianText(std::min(characters, SliceChars));
    for (qsizetype done = 0; done < characters; done += slice.size())
        out.write(QStringView(slice).first(std::min(slice.size(), characters - done)).toUtf8());
    return 0;
}
