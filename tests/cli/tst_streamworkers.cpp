// The console program's worker threads, worked hard: texts of many short pieces, from a file the
// workers read themselves and from a stream they are handed, converted on every worker the
// machine offers; the result is the serial run's, byte for byte and in order, every time. Also:
// an output that refuses its bytes midway stops the workers cleanly, its bytes a start of the
// result. Built and run under ThreadSanitizer by tools/test-threads.sh.
#include "StreamConvert.h"
#include "TestFiles.h"

#include "engine/StandardTable.h"
#include "run/TranslationRun.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class Source { File, Stream };

/// Lines of random lengths (none to `longest` letters) of letters that start digraphs, Cyrillic
/// and signs, with LF and CR LF ends, now and then one longer than several pieces: `bytes`
/// UTF-8 bytes or more.
QByteArray lines(qsizetype bytes, int longest, quint32 seed) {
    QRandomGenerator random(seed);
    const QString pool = QStringLiteral("shchSHCHjaJAe'`x Жукщёъь,.");
    QByteArray text;
    while (text.size() < bytes) {
        QString line;
        for (int n = int(random.bounded(longest + 1)); n > 0; --n)
            line += pool[int(random.bounded(int(pool.size())))];
        if (random.bounded(5000) == 0)
            line += QString(int(bytes / 16), u'x');
        text += line.toUtf8() + (random.bounded(4) == 0 ? "\r\n" : "\n");
    }
    return text;
}

struct Run {
    cli::StreamOutcome outcome;
    QByteArray out;
};

/// `bytes` converted by the console program's streaming, from a file or a stream; with the
/// report on, in one run on this thread, which the workers' result must equal.
Run stream(const QByteArray& bytes, Source source, const QString& direction, bool report,
           qsizetype refuseAfter = -1) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.dat"));
    QByteArray copy = bytes;
    QFile file(path);
    QBuffer buffer(&copy);
    QIODevice* in = &buffer;
    if (source == Source::File) {
        if (!testfiles::writeFile(path, bytes) || !file.open(QIODevice::ReadOnly))
            return {};
        in = &file;
    } else {
        buffer.open(QIODevice::ReadOnly);
    }
    const engine::StandardTable table = engine::defaultStandardTable();
    const engine::AdditionalTable additional;
    cli::StreamSettings settings;
    settings.direction = direction;
    settings.table = &table;
    settings.additional = &additional;
    settings.report = report;
    Run r;
    const cli::ByteOut toOut = [&](QByteArrayView out) {
        if (refuseAfter >= 0 && r.out.size() + out.size() > refuseAfter)
            return false;
        r.out += out;
        return true;
    };
    const cli::ByteOut toReport = [](QByteArrayView) { return true; };
    r.outcome = cli::streamText(*in, settings, toOut, toReport, [](std::optional<text::TextEncoding>) {});
    return r;
}

} // namespace

class TestStreamWorkers : public QObject {
    Q_OBJECT
private slots:
    void resultsInOrder_data();
    void resultsInOrder();
    void refusedOutputStopsTheWorkers_data();
    void refusedOutputStopsTheWorkers();
};

void TestStreamWorkers::resultsInOrder_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("direction");
    const QByteArray shortLines = lines(3 << 20, 40, 1);
    const QByteArray anyLines = lines(3 << 20, 3000, 2);
    QTest::newRow("UTF-8 file of short lines, read by the workers")
        << shortLines << int(Source::File) << run::NaTranslateLR;
    QTest::newRow("UTF-8 file of lines of any length, Cyrillic to Latin")
        << anyLines << int(Source::File) << run::NaTranslateRL;
    QTest::newRow("UTF-8 stream of short lines, handed to the workers")
        << shortLines << int(Source::Stream) << run::NaTranslateLR;
    QTest::newRow("UTF-8 stream of lines of any length")
        << anyLines << int(Source::Stream) << run::NaTranslateRL;
    // Decoded on this thread, the workers handed UTF-16.
    QStringEncoder cp1251("windows-1251");
    QTest::newRow("Windows-1251 stream")
        << QByteArray(cp1251.encode(QString::fromUtf8(lines(2 << 20, 60, 3)))) << int(Source::Stream)
        << run::NaTranslateRL;
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 file") << QByteArray(utf16.encode(QString::fromUtf8(lines(1 << 20, 60, 4))))
                                 << int(Source::File) << run::NaTranslateLR;
}

void TestStreamWorkers::resultsInOrder() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, source);
    QFETCH(QString, direction);
    const Run serial = stream(bytes, Source(source), direction, true);
    QVERIFY(serial.outcome.end == cli::StreamEnd::Finished);
    QVERIFY(serial.out.size() > bytes.size() / 2);
    for (int round = 0; round < 3; ++round) { // the workers finish in another order each time
        const Run workers = stream(bytes, Source(source), direction, false);
        QVERIFY(workers.outcome.end == cli::StreamEnd::Finished);
        QVERIFY2(workers.out == serial.out, qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void TestStreamWorkers::refusedOutputStopsTheWorkers_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<qsizetype>("refuseAfter");
    for (const qsizetype after : {qsizetype(0), qsizetype(100'000), qsizetype(1'500'000)}) {
        QTest::addRow("file, refused after %lld bytes", qint64(after)) << int(Source::File) << after;
        QTest::addRow("stream, refused after %lld bytes", qint64(after)) << int(Source::Stream) << after;
    }
}

void TestStreamWorkers::refusedOutputStopsTheWorkers() {
    QFETCH(int, source);
    QFETCH(qsizetype, refuseAfter);
    const QByteArray bytes = lines(3 << 20, 40, 5);
    const Run serial = stream(bytes, Source(source), run::NaTranslateLR, true);
    const Run workers = stream(bytes, Source(source), run::NaTranslateLR, false, refuseAfter);
    QVERIFY(workers.outcome.end == cli::StreamEnd::WriteFailed);
    QVERIFY(workers.out.size() <= refuseAfter);
    QVERIFY(serial.out.startsWith(workers.out));
}

QTEST_GUILESS_MAIN(TestStreamWorkers)
#include "tst_streamworkers.moc"
