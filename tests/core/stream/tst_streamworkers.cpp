// The console program's worker threads, worked hard. StreamWorkers driven directly: thousands of
// small parts, long parts that end after the short ones given after them, parts handed as text
// or as UTF-8 that the workers cut at line ends, a file the workers read themselves; the output
// is the one run's over the whole text, byte for byte and in order, every time. A NUL stops the
// writing at its part, an output that refuses its bytes is never called again, and workers
// ended with parts in flight write nothing more. Then streamText() over files and streams: the
// same result as the serial run with the report on. Built and run under ThreadSanitizer by
// tools/test-threads.sh.
#include "GatherSink.h"
#include "TestFiles.h"
#include "stream/SliceReader.h"
#include "stream/StreamConvert.h"
#include "stream/StreamRuns.h"
#include "stream/StreamWorkers.h"

#include "engine/StandardTable.h"
#include "platform/Platform.h"
#include "run/TranslationRun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

#if defined(Q_OS_LINUX)
#include <sched.h>
#endif

namespace {

/// How the parts reach the workers.
enum class Handing {
    Text,          ///< each part by submit()
    Bytes,         ///< each part's UTF-8 gathered, then all of it given
    TextGathered,  ///< the text gathered and cut at line ends by giveText()
    BytesInSlices, ///< UTF-8 in slices of random sizes, cut at line ends by giveBytes()
};

/// `count` parts of one to `linesPerPart` lines of up to `longest` letters, each ending a line.
QStringList partsOf(int count, int longest, int linesPerPart, quint32 seed) {
    QRandomGenerator random(seed);
    const QString pool = QStringLiteral("shchSHCHjaJAe'`x Жукщёъь,.");
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        QString part;
        for (int lines = 1 + int(random.bounded(linesPerPart)); lines > 0; --lines) {
            for (int n = int(random.bounded(longest + 1)); n > 0; --n)
                part += pool[int(random.bounded(int(pool.size())))];
            part += random.bounded(4) == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
        }
        parts.append(part);
    }
    return parts;
}

/// The result of one run over all of `text`, as UTF-8.
QByteArray converted(const QString& text, const QString& direction) {
    const engine::StandardTable table = engine::defaultStandardTable();
    const engine::AdditionalTable additional;
    run::StreamingRun run(direction, table, additional, false, run::systemTimeOfDay, false);
    GatherSink sink;
    run.convert(text, sink);
    return sink.text.toUtf8();
}

/// Workers over the default table, with what they write and how often they were asked to.
struct Workers {
    explicit Workers(const QString& direction, int threads = 12, qsizetype refuseAt = -1)
        : refuseAfter(refuseAt) {
        settings.direction = direction;
        settings.table = &table;
        settings.additional = &additional;
        workers.emplace(settings, toOut, runs, threads);
    }

    /// Gives the parts as `handing` says, writing what is done now and then.
    void give(const QStringList& parts, Handing handing, quint32 seed = 7) {
        QRandomGenerator random(seed);
        std::vector<char16_t> text;
        int given = 0;
        for (const QString& part : parts) {
            const QByteArray utf8 = part.toUtf8();
            switch (handing) {
            case Handing::Text:
                workers->submit(reinterpret_cast<const char16_t*>(part.utf16()),
                                reinterpret_cast<const char16_t*>(part.utf16()) + part.size());
                break;
            case Handing::Bytes:
                workers->addBytes(utf8);
                workers->giveBytes(stream::Rest::All);
                break;
            case Handing::TextGathered:
                text.insert(text.end(), part.utf16(), part.utf16() + part.size());
                workers->giveText(text, stream::Rest::Stays);
                break;
            case Handing::BytesInSlices:
                for (qsizetype at = 0; at < utf8.size();) {
                    const qsizetype n = std::min(utf8.size() - at, qsizetype(1 + random.bounded(20000)));
                    workers->addBytes(QByteArrayView(utf8).sliced(at, n));
                    workers->giveBytes(stream::Rest::Stays);
                    at += n;
                }
                break;
            }
            if (++given % 7 == 0)
                workers->writeReady();
        }
        workers->giveText(text, stream::Rest::All);
        workers->giveBytes(stream::Rest::All);
    }

    engine::StandardTable table = engine::defaultStandardTable();
    engine::AdditionalTable additional;
    stream::StreamSettings settings;
    GatherSink runsSink; // the workers' runs emit nothing here: they are only counted
    stream::StreamRuns runs{settings, runsSink};
    QByteArray out;
    qsizetype refuseAfter;
    bool refused = false;
    int callsAfterRefusal = 0;
    const stream::ByteOut toOut = [this](QByteArrayView bytes) {
        if (refused)
            ++callsAfterRefusal;
        if (refuseAfter >= 0 && out.size() + bytes.size() > refuseAfter) {
            refused = true;
            return false;
        }
        out += bytes;
        return true;
    };
    std::optional<stream::StreamWorkers> workers;
};

enum class Source { File, Stream };

/// Lines of random lengths (none to `longest` letters) of letters that start digraphs, Cyrillic
/// and signs, with LF and CR LF ends, now and then one longer than several parts: `bytes`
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
    stream::StreamOutcome outcome;
    QByteArray out;
};

/// `bytes` converted by the console program's streaming, from a file or a stream; with the
/// report on, in one run on this thread, which the workers' result must equal.
/// `whileWriting` is called at every output.
Run streamed(const QByteArray& bytes, Source source, const QString& direction, bool report,
             qsizetype refuseAfter = -1, const std::function<void()>& whileWriting = {}) {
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
    stream::StreamSettings settings;
    settings.direction = direction;
    settings.table = &table;
    settings.additional = &additional;
    settings.report = report;
    Run r;
    const stream::ByteOut toOut = [&](QByteArrayView out) {
        if (refuseAfter >= 0 && r.out.size() + out.size() > refuseAfter)
            return false;
        if (whileWriting)
            whileWriting();
        r.out += out;
        return true;
    };
    const stream::ByteOut toReport = [](QByteArrayView) { return true; };
    r.outcome = stream::streamText(*in, settings, toOut, toReport, [](std::optional<text::TextEncoding>) {});
    return r;
}

#if defined(Q_OS_LINUX)
/// The threads of this process.
int threadsNow() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
#endif

} // namespace

class TestStreamWorkers : public QObject {
    Q_OBJECT
private slots:
    void partsInOrder_data();
    void partsInOrder();
    void nulStopsAtItsPart_data();
    void nulStopsAtItsPart();
    void refusedOutputIsNotCalledAgain_data();
    void refusedOutputIsNotCalledAgain();
    void endedWithPartsInFlight_data();
    void endedWithPartsInFlight();
    void fileReadByTheWorkers_data();
    void fileReadByTheWorkers();
    void resultsInOrder_data();
    void resultsInOrder();
    void refusedOutputStopsTheWorkers_data();
    void refusedOutputStopsTheWorkers();
    void oneCoreStartsNoThread_data();
    void oneCoreStartsNoThread();
};

void TestStreamWorkers::partsInOrder_data() {
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<int>("handing");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("direction");
    const QStringList small = partsOf(3000, 30, 3, 11);
    QTest::newRow("3,000 small parts as text") << small << int(Handing::Text) << 12 << run::NaTranslateLR;
    QTest::newRow("3,000 small parts as UTF-8") << small << int(Handing::Bytes) << 12 << run::NaTranslateLR;
    // The first part takes the workers far longer than the many after it, which end first and
    // wait to be written.
    QStringList longFirst = partsOf(600, 20, 2, 12);
    longFirst.prepend(QStringLiteral("shch'ja ").repeated(40000) + u'\n');
    longFirst.insert(300, QStringLiteral("ZHuk jozh ").repeated(30000) + u'\n');
    QTest::newRow("long parts that end after the short ones given after them, as text")
        << longFirst << int(Handing::Text) << 12 << run::NaTranslateLR;
    QTest::newRow("long parts that end after the short ones given after them, as UTF-8")
        << longFirst << int(Handing::Bytes) << 12 << run::NaTranslateLR;
    const QStringList any = partsOf(400, 2000, 40, 13);
    QTest::newRow("text gathered, cut at line ends into parts of about PartUnits")
        << any << int(Handing::TextGathered) << 12 << run::NaTranslateRL;
    QTest::newRow("UTF-8 in slices of any size, cut at line ends into parts of about PartUnits")
        << any << int(Handing::BytesInSlices) << 12 << run::NaTranslateRL;
    QStringList tiny;
    for (int i = 0; i < 2000; ++i)
        tiny << (i % 3 == 0   ? QStringLiteral("\n")
                 : i % 3 == 1 ? QStringLiteral("j\n")
                              : QStringLiteral("\r\n"));
    QTest::newRow("parts of a line end or one letter")
        << tiny << int(Handing::Text) << 12 << run::NaTranslateLR;
    QTest::newRow("two threads, many parts waiting for each")
        << small << int(Handing::Bytes) << 2 << run::NaTranslateLR;
    QTest::newRow("one thread: each part converted as it is given, as UTF-8")
        << small << int(Handing::BytesInSlices) << 1 << run::NaTranslateLR;
    QTest::newRow("one thread, as text") << any << int(Handing::TextGathered) << 1 << run::NaTranslateRL;
}

void TestStreamWorkers::partsInOrder() {
    QFETCH(QStringList, parts);
    QFETCH(int, handing);
    QFETCH(int, threads);
    QFETCH(QString, direction);
    const QString whole = parts.join(QString());
    const QByteArray expected = converted(whole, direction);
    for (int round = 0; round < 3; ++round) { // the workers end the parts in another order each time
        Workers w(direction, threads);
        w.give(parts, Handing(handing), quint32(round));
        w.workers->drain();
        QVERIFY(!w.workers->failed());
        QVERIFY(!w.workers->notText());
        QVERIFY2(w.out == expected, qPrintable(QStringLiteral("round %1").arg(round)));
        const run::StreamTotals totals = w.runs.finish();
        QCOMPARE(totals.sourceLength, whole.size());
        QCOMPARE(totals.resultLength, QString::fromUtf8(expected).size());
        QVERIFY(w.runsSink.text.isEmpty());
    }
}

void TestStreamWorkers::nulStopsAtItsPart_data() {
    QTest::addColumn<int>("nulAt");
    QTest::addColumn<int>("handing");
    for (const int at : {0, 250, 499}) {
        QTest::addRow("NUL in part %d of 500, as text", at) << at << int(Handing::Text);
        QTest::addRow("NUL in part %d of 500, as UTF-8", at) << at << int(Handing::Bytes);
    }
}

void TestStreamWorkers::nulStopsAtItsPart() {
    QFETCH(int, nulAt);
    QFETCH(int, handing);
    QStringList parts = partsOf(500, 200, 4, 21);
    parts[nulAt].insert(parts[nulAt].size() / 2, u'\0');
    const QString before = parts.mid(0, nulAt).join(QString());
    Workers w(run::NaTranslateLR);
    w.give(parts, Handing(handing));
    w.workers->drain();
    QVERIFY(w.workers->notText());
    QVERIFY(!w.workers->failed());
    QCOMPARE(w.out, converted(before, run::NaTranslateLR));
    QCOMPARE(w.runs.finish().sourceLength, before.size()); // the runs after it are not counted
}

void TestStreamWorkers::refusedOutputIsNotCalledAgain_data() {
    QTest::addColumn<qsizetype>("refuseAfter");
    QTest::addColumn<int>("handing");
    for (const qsizetype after : {qsizetype(0), qsizetype(50'000), qsizetype(400'000)}) {
        QTest::addRow("refused after %lld bytes, text", qint64(after)) << after << int(Handing::Text);
        QTest::addRow("refused after %lld bytes, UTF-8 in slices", qint64(after))
            << after << int(Handing::BytesInSlices);
    }
}

void TestStreamWorkers::refusedOutputIsNotCalledAgain() {
    QFETCH(qsizetype, refuseAfter);
    QFETCH(int, handing);
    const QStringList parts = partsOf(1500, 100, 6, 31);
    const QByteArray expected = converted(parts.join(QString()), run::NaTranslateLR);
    QVERIFY(expected.size() > refuseAfter);
    Workers w(run::NaTranslateLR, 12, refuseAfter);
    w.give(parts, Handing(handing));
    w.workers->drain();
    QVERIFY(w.workers->failed());
    QVERIFY(w.refused);
    QCOMPARE(w.callsAfterRefusal, 0);
    QVERIFY(w.out.size() <= refuseAfter);
    QVERIFY(expected.startsWith(w.out));
}

void TestStreamWorkers::endedWithPartsInFlight_data() {
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("handing");
    for (const int n : {1, 30, 3000}) {
        QTest::addRow("%d parts given, as text", n) << n << int(Handing::Text);
        QTest::addRow("%d parts given, as UTF-8", n) << n << int(Handing::Bytes);
    }
}

void TestStreamWorkers::endedWithPartsInFlight() {
    QFETCH(int, parts);
    QFETCH(int, handing);
    const QStringList given = partsOf(parts, 300, 8, 41);
    Workers w(run::NaTranslateLR);
    w.give(given, Handing(handing));
    const QByteArray written = w.out;
    w.workers.reset(); // parts still in flight: the workers end them and are joined
    QCOMPARE(w.out, written);
    QVERIFY(converted(given.join(QString()), run::NaTranslateLR).startsWith(written));
}

void TestStreamWorkers::fileReadByTheWorkers_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<bool>("longLines");
    QTest::addColumn<bool>("nul");
    QTest::addColumn<QStringList>("partsBefore");
    const QByteArray shortLines = partsOf(20000, 60, 3, 51).join(QString()).toUtf8();
    QTest::newRow("short lines") << shortLines << qint64(0) << false << false << QStringList();
    const qint64 lineStart = shortLines.indexOf('\n', 10'000) + 1;
    QTest::newRow("short lines, from a line start inside the file")
        << shortLines << lineStart << false << false << QStringList();
    QByteArray longLines = partsOf(10000, 60, 3, 52).join(QString()).toUtf8();
    for (const qsizetype at : {qsizetype(100'000), qsizetype(300'000)}) // past a chunk and its reach
        longLines.insert(longLines.indexOf('\n', at) + 1, QByteArray(100'000, 'j') + "shch\n");
    QTest::newRow("lines longer than a chunk, converted by the serial part")
        << longLines << qint64(0) << true << false << QStringList();
    QTest::newRow("no line end at all")
        << QByteArray("shch'ja ").repeated(60'000) << qint64(0) << true << false << QStringList();
    // Written before the file's parts, the last of which is a long line.
    QByteArray longLast = partsOf(3000, 60, 3, 54).join(QString()).toUtf8();
    longLast.insert(longLast.lastIndexOf('\n', longLast.size() - 5000) + 1, QByteArray(100'000, 'j') + '\n');
    QTest::newRow("after parts given as text, a long line last")
        << longLast << qint64(0) << true << false << partsOf(40, 60, 3, 55);
    QByteArray withNul = partsOf(20000, 60, 3, 53).join(QString()).toUtf8();
    withNul[withNul.indexOf('\n', 600'000) + 3] = '\0';
    QTest::newRow("a NUL past the middle") << withNul << qint64(0) << false << true << QStringList();
}

void TestStreamWorkers::fileReadByTheWorkers() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, from);
    QFETCH(bool, longLines);
    QFETCH(bool, nul);
    QFETCH(QStringList, partsBefore);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    QVERIFY(testfiles::writeFile(path, bytes));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const stream::SliceReader reader(file);
    QVERIFY(reader.canReadAt());
    Workers w(run::NaTranslateLR);
    w.give(partsBefore, Handing::Text);
    QByteArray serialBytes;
    int serialParts = 0;
    const stream::SerialPart serial = [&](QByteArrayView slice, bool endsPart) {
        serialBytes += slice;
        if (endsPart) {
            w.out += converted(QString::fromUtf8(serialBytes), run::NaTranslateLR);
            serialBytes.clear();
            ++serialParts;
        }
        return stream::StreamEnd::Finished;
    };
    QString reason;
    const stream::StreamEnd end = w.workers->convertFile(reader, from, bytes.size(), serial, reason);
    w.workers->drain();
    QVERIFY(reason.isEmpty());
    QByteArray text = partsBefore.join(QString()).toUtf8() + bytes.sliced(from);
    if (nul) {
        // The lines before the NUL's part are written, nothing of it or after it.
        QVERIFY(end == stream::StreamEnd::NotText);
        text.replace('\0', '\n');
        const QByteArray expected = converted(QString::fromUtf8(text), run::NaTranslateLR);
        QVERIFY(expected.startsWith(w.out));
        QVERIFY(w.out.size() < expected.size());
        QVERIFY(w.out.size() > expected.size() / 3);
        return;
    }
    QVERIFY(end == stream::StreamEnd::Finished);
    QCOMPARE(serialParts > 0, longLines);
    QVERIFY(w.out == converted(QString::fromUtf8(text), run::NaTranslateLR));
}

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
    const Run serial = streamed(bytes, Source(source), direction, true);
    QVERIFY(serial.outcome.end == stream::StreamEnd::Finished);
    QVERIFY(serial.out.size() > bytes.size() / 2);
    for (int round = 0; round < 3; ++round) { // the workers finish in another order each time
        const Run workers = streamed(bytes, Source(source), direction, false);
        QVERIFY(workers.outcome.end == stream::StreamEnd::Finished);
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
    const Run serial = streamed(bytes, Source(source), run::NaTranslateLR, true);
    const Run workers = streamed(bytes, Source(source), run::NaTranslateLR, false, refuseAfter);
    QVERIFY(workers.outcome.end == stream::StreamEnd::WriteFailed);
    QVERIFY(workers.out.size() <= refuseAfter);
    QVERIFY(serial.out.startsWith(workers.out));
}

void TestStreamWorkers::oneCoreStartsNoThread_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("direction");
    QTest::newRow("file, Latin to Cyrillic") << int(Source::File) << run::NaTranslateLR;
    QTest::newRow("stream, Cyrillic to Latin") << int(Source::Stream) << run::NaTranslateRL;
}

// Given one core (as `taskset -c 3` gives it), the conversion runs on the thread that asked for
// it: no thread is started while it writes, and the output is the same bytes.
void TestStreamWorkers::oneCoreStartsNoThread() {
#if !defined(Q_OS_LINUX)
    QSKIP("the affinity mask is set with sched_setaffinity");
#else
    QFETCH(int, source);
    QFETCH(QString, direction);
    const QByteArray bytes = lines(3 << 20, 40, 6);
    const Run serial = streamed(bytes, Source(source), direction, true);
    cpu_set_t all;
    CPU_ZERO(&all);
    QVERIFY(sched_getaffinity(0, sizeof all, &all) == 0);
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    QVERIFY(sched_setaffinity(0, sizeof one, &one) == 0);
    const auto restore = qScopeGuard([&] { sched_setaffinity(0, sizeof all, &all); });
    QCOMPARE(platform::usableCores(), 1);
    const int before = threadsNow();
    int most = 0;
    const Run pinned =
        streamed(bytes, Source(source), direction, false, -1, [&] { most = std::max(most, threadsNow()); });
    QVERIFY(pinned.outcome.end == stream::StreamEnd::Finished);
    QCOMPARE(most, before);
    QVERIFY(pinned.out == serial.out);
#endif
}

QTEST_GUILESS_MAIN(TestStreamWorkers)
#include "tst_streamworkers.moc"
