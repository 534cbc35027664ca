// The floor of tavrolin-convert as a whole process: reads a file (or standard input), decodes
// its UTF-8, copies the text once and writes it back encoded as UTF-8, in the same slices the
// converter writes. Whatever the converter costs beyond this is the conversion itself.
#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QFile in;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1) {
        in.setFileName(args[1]);
        if (!in.open(QIODevice::ReadOnly))
            return 2;
    } else if (!in.open(stdin, QIODevice::ReadOnly)) {
        return 2;
    }
    QByteArray bytes = in.readAll();
    QString text = QStringDecoder(QStringDecoder::Utf8).decode(bytes);
    bytes = QByteArray();
    QString copy(text.size(), Qt::Uninitialized);
    std::copy(text.cbegin(), text.cend(), copy.begin());
    text = QString();

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 2;
    constexpr qsizetype Slice = 1 << 20;
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (qsizetype at = 0; at < copy.size(); at += Slice) {
        const QByteArray slice = utf8.encode(QStringView(copy).sliced(at, std::min(Slice, copy.size() - at)));
        if (out.write(slice) != slice.size())
            return 2;
    }
    return 0;
}
