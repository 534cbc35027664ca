// The console program streams plain text: whatever the slice ends fall on, its output, report
// and status equal those of the whole-text run over the same text (a ".txt" file, which is read
// whole). Also: UTF-8 that turns invalid after the encoding was decided loses no byte, the
// report has no size limit, a NUL stops the conversion, and a slow producer's lines come out
// one by one.
#include "ConvertInProcess.h"
#include "ConvertProcess.h"
#include "TempSettings.h"

#include "ConvertTool.h"
#include "run/TranslationRun.h"
#include "settings/Reg.h"
#include "stream/StreamConvert.h"
#include "tables/StandardTableStore.h"
#include "text/EncodingSniffer.h"
#include "text/TextDecoding.h"
#include "text/Windows1251.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

using convertinprocess::convert;
using convertinprocess::Outcome;
using testfiles::readFile;
using testfiles::writeFile;

/// The report without its lines that name a time of day, which two runs need not share.
QByteArray untimed(const QByteArray& report) {
    static const QRegularExpression time(QStringLiteral("[^\n]*\\d\\d:\\d\\d:\\d\\d[^\n]*\n?"));
    return QString::fromUtf8(report).remove(time).toUtf8();
}

/// Standard error with the times of its status lines left out: two runs need not take as long.
QByteArray timesOut(const QByteArray& err) {
    static const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    return QString::fromUtf8(err).replace(time, QStringLiteral("<time>")).toUtf8();
}

/// The status line that a --verbose run printed last, with its time left out.
QByteArray statusLine(const QByteArray& err) {
    return timesOut(err.trimmed().split('\n').last());
}

/// Text of `bytes` UTF-8 bytes or more: Latin and Cyrillic words, so the start decides UTF-8.
QByteArray prose(qsizetype bytes) {
    const QByteArray line = QStringLiteral("Privet, shchuka! Жук i jozh; SHCH Shch 'ja'\r\n").toUtf8();
    QByteArray text;
    while (text.size() < bytes)
        text += line;
    return text;
}

constexpr qsizetype Slice = stream::ReadSliceBytes;
constexpr qsizetype SniffBytes = text::DecisionBytes;
constexpr qsizetype Chunk = qsizetype(stream::FileChunkBytes);

/// `filler` bytes of prose so that `middle` begins `before` bytes ahead of the first slice end.
QByteArray atSliceEnd(const QByteArray& middle, qsizetype before) {
    return prose(Slice).left(Slice - before) + middle + prose(1000);
}

} // namespace

class TestStreaming : public QObject {
    Q_OBJECT
private slots:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void acrossSliceEnds_data();
    void acrossSliceEnds();
    void lateInvalidUtf8LosesNothing();
    void reportHasNoSizeLimit();
    void standardInputIsNotBounded();
    void nulStopsTheConversion();
    void standardInputFromAnOffset();
    void fileLongerThanItsSize();
    void growingFileIsOneText_data();
    void growingFileIsOneText();
    void lineBreakInATableEntry_data();
    void lineBreakInATableEntry();
    void slowProducerLineByLine_data();
    void slowProducerLineByLine();
    void producerWritingAByteAtATime_data();
    void producerWritingAByteAtATime();
    void piecesEndingAtLineEnds();

private:
    /// Starts the console program with the default table, or with `args` and the table stored
    /// in m_settings.
    void startConverter(QProcess& p, const QStringList& args = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_settings->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   args.isEmpty() ? m_settings->path() + QStringLiteral("/config") : m_settings->path());
        p.setProcessEnvironment(env);
        p.start(convertprocess::program(),
                args.isEmpty() ? QStringList{QStringLiteral("-t"), QStringLiteral("--verbose")} : args);
    }

    /// Writes `text` into the program's standard input a slice at a time, each up to the end
    /// `pieceEnd` gives for its start, giving the program a moment between them; then closes it
    /// and waits for the program's end. False when a write or the end did not come.
    static bool feedInPieces(QProcess& p, const QByteArray& text,
                             const std::function<qsizetype(qsizetype)>& pieceEnd) {
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype to = pieceEnd(at);
            p.write(text.mid(at, to - at));
            if (!p.waitForBytesWritten(10'000))
                return false;
            p.waitForReadyRead(1);
            at = to;
        }
        p.closeWriteChannel();
        return p.waitForFinished(30'000);
    }

    std::unique_ptr<TempSettings> m_settings;
};

void TestStreaming::acrossSliceEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("direction");
    const QByteArray zh = QStringLiteral("ж").toUtf8();
    const QByteArray euro = QStringLiteral("€").toUtf8();
    const QByteArray smile = QStringLiteral("😀").toUtf8();
    QTest::newRow("two-byte letter split") << atSliceEnd(zh, 1) << "rl";
    QTest::newRow("three-byte sign split after one") << atSliceEnd(euro, 1) << "lr";
    QTest::newRow("three-byte sign split after two") << atSliceEnd(euro, 2) << "rl";
    for (int before : {1, 2, 3})
        QTest::addRow("four-byte character split after %d", before) << atSliceEnd(smile, before) << "lr";
    QTest::newRow("CR LF split") << atSliceEnd("\r\n", 1) << "lr";
    // The encoding is decided on the first SniffBytes: a letter cut there is no invalid UTF-8.
    const QByteArray russian = QStringLiteral("Съешь же ещё этих мягких французских булок\r\n").toUtf8();
    for (int before : {1, 2, 3}) {
        QByteArray text = russian.repeated(SniffBytes / russian.size() + 1).left(SniffBytes - before);
        while (text.size() < SniffBytes - before)
            text += 'x';
        QTest::addRow("a letter cut by the decision's end, %d byte(s) before", before)
            << text + QStringLiteral("ж").toUtf8() + QStringLiteral("ё").toUtf8() + russian.repeated(100)
            << "rl";
    }
    QTest::newRow("SHCH split after S") << atSliceEnd("SHCH", 1) << "lr";
    QTest::newRow("shch split after sh") << atSliceEnd("shch", 2) << "lr";
    QTest::newRow("several slices") << prose(3 * Slice + 17) << "lr";
    QTest::newRow("several slices, Cyrillic to Latin") << prose(3 * Slice + 17) << "rl";
    // Parts for the worker threads are cut at line ends; without them the run goes on whole.
    QTest::newRow("no line end at all") << QByteArray("ja shch Sh'").repeated(100'000) << "lr";
    QTest::newRow("lines, then one longer than a slice")
        << prose(Slice) + QByteArray("Shchja ").repeated(100'000) + prose(Slice) << "lr";
    QTest::newRow("lines, then one longer than a slice, Cyrillic")
        << prose(Slice) + QStringLiteral("щука ").toUtf8().repeated(100'000) + prose(Slice) << "rl";
    QTest::newRow("lines longer than a worker's part, Cyrillic")
        << prose(Slice) + QByteArray(QStringLiteral("щука ").toUtf8().repeated(20'000) + '\n').repeated(5) +
               prose(Slice)
        << "rl";

    // A UTF-8 file is read by the workers a chunk each, from the first line start in it.
    const QByteArray lines = prose(3 * Chunk);
    QTest::newRow("line end as a file chunk's last byte") << lines.left(Chunk - 1) + '\n' + lines << "lr";
    QTest::newRow("line end as a file chunk's first byte") << lines.left(Chunk) + '\n' + lines << "lr";
    QTest::newRow("CR LF across two file chunks") << lines.left(Chunk - 1) + "\r\n" + lines << "lr";
    QTest::newRow("byte-order mark, then file chunks") << "\xEF\xBB\xBF" + lines << "lr";
    QByteArray aboutAChunk; // lines that end just before, at and after the reach past a chunk
    for (const qsizetype length :
         {Chunk - 3, Chunk + 1, Chunk + 16 * 1024 - 2, Chunk + 16 * 1024 + 5, qsizetype(9)})
        aboutAChunk += prose(length).left(length - 1) + '\n';
    QTest::newRow("lines about as long as a file chunk") << prose(Chunk) + aboutAChunk.repeated(3) << "lr";
    QTest::newRow("lines about as long as a file chunk, Cyrillic")
        << QStringLiteral("щука\n").toUtf8().repeated(int(Chunk)) + aboutAChunk.repeated(3) << "rl";

    // A long plain ASCII start is looked through on several threads, each a stretch of its own
    // (2 MiB at least): the first byte of another kind decides, in whichever stretch it stands.
    // (Under the 8 Mi characters that a whole text is reported for.)
    const QByteArray ascii =
        QByteArray("Privet, shchuka! SHCH Shch 'ja'\r\n").repeated(300'000).left(7'000'000);
    QStringEncoder cp1251("windows-1251");
    const QByteArray russian1251 =
        cp1251.encode(QStringLiteral("Съешь же ещё этих мягких булок\r\n").repeated(200));
    const QByteArray russianUtf8 =
        QStringLiteral("Съешь же ещё этих мягких булок\r\n").repeated(200).toUtf8();
    QTest::newRow("plain ASCII, then windows-1251 in a later stretch")
        << ascii.left(5'000'123) + russian1251 + ascii.left(1'000'000) << "lr";
    QTest::newRow("plain ASCII, then windows-1251, later UTF-8: the first decides")
        << ascii.left(3'000'001) + russian1251 + ascii.left(3'000'000) + russianUtf8 << "lr";
    QTest::newRow("plain ASCII, UTF-8 just after the first slice")
        << ascii.left(Slice) + russianUtf8 + ascii << "lr";
    QTest::newRow("plain ASCII, UTF-8 as the last bytes") << ascii + QStringLiteral("ж").toUtf8() << "rl";
    QTest::newRow("all plain ASCII, several stretches") << ascii << "lr";

    // UTF-16 with its byte-order mark: a surrogate pair split between two slices.
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    QByteArray le("\xFF\xFE");
    le += utf16.encode(QString::fromUtf8(prose(Slice)).left((Slice - 4) / 2));
    le += utf16.encode(u"😀ja\r\n");
    le += utf16.encode(QString::fromUtf8(prose(1000)));
    QVERIFY(le.mid(Slice - 2, 2) == QByteArray("\x3D\xD8", 2)); // the high surrogate ends the slice
    QTest::newRow("UTF-16 surrogate pair split") << le << "lr";
}

void TestStreaming::acrossSliceEnds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, direction);
    QTemporaryDir dir;
    const QString streamed = dir.filePath(QStringLiteral("in.dat"));
    const QString text = dir.filePath(QStringLiteral("in.txt"));
    QVERIFY(writeFile(streamed, bytes));
    QVERIFY(writeFile(text, bytes));
    const QString streamedReport = dir.filePath(QStringLiteral("streamed.log"));
    const QString wholeReport = dir.filePath(QStringLiteral("whole.log"));
    // --save reads its inputs whole, as Open reads them.
    const QString saved = dir.filePath(QStringLiteral("saved"));

    const QStringList args{QStringLiteral("-t"), QStringLiteral("--verbose"), QStringLiteral("-d"),
                           direction};
    const Outcome s = convert(args + QStringList{streamed});
    const Outcome w = convert(args + QStringList{QStringLiteral("-o"), saved, streamed});
    QCOMPARE(s.status, 0);
    QCOMPARE(w.status, 0);
    QVERIFY(s.out == w.out);
    QCOMPARE(statusLine(s.err), statusLine(w.err));
    // A ".txt" that is no saved translation streams alike.
    const Outcome t = convert(args + QStringList{text});
    QCOMPARE(t.status, 0);
    QVERIFY(t.out == w.out);

    const Outcome sr = convert(args + QStringList{QStringLiteral("-r"), streamedReport, streamed});
    const Outcome wr =
        convert(args + QStringList{QStringLiteral("-r"), wholeReport, QStringLiteral("-o"), saved, streamed});
    QCOMPARE(sr.status, 0);
    QVERIFY(sr.out == w.out);
    const QByteArray streamedLog = readFile(streamedReport);
    QVERIFY(streamedLog.contains("Окончание: "));
    QVERIFY(untimed(streamedLog) == untimed(readFile(wholeReport)));

    // Standard input streams by the same rules.
    const Outcome in = convert({QStringLiteral("-t"), QStringLiteral("-d"), direction}, bytes);
    QCOMPARE(in.status, 0);
    QVERIFY(in.out == w.out);
}

void TestStreaming::lateInvalidUtf8LosesNothing() {
    // The first 64 KiB are valid UTF-8, so UTF-8 is decided; then come Windows-1251 bytes, a
    // stray continuation byte, a cut sequence and, at the very end, a lead byte without its
    // continuation.
    const QByteArray start = QStringLiteral("жук ").toUtf8().repeated(12000);
    QVERIFY(start.size() > text::DecisionBytes);
    const QByteArray late = QByteArray("\xEF\xF0\xE8\xE2\xE5\xF2 \x80 \xE2\x82 ok \xD0");
    QStringDecoder cp1251("windows-1251");
    // Each byte that begins no sequence reads as its Windows-1251 letter: "привет Ђ в‚ ok Р".
    const QString expected = QString::fromUtf8(start) + QString(cp1251.decode(late));
    QCOMPARE(expected.right(16), QStringLiteral("привет Ђ в‚ ok Р"));

    QTemporaryDir dir;
    const QString reference = dir.filePath(QStringLiteral("reference.txt"));
    QVERIFY(writeFile(reference, expected.toUtf8()));
    const Outcome o = convert(
        {QStringLiteral("-t"), QStringLiteral("-d"), QStringLiteral("rl"), QStringLiteral("--verbose")},
        start + late);
    const Outcome w = convert({QStringLiteral("-t"), QStringLiteral("-d"), QStringLiteral("rl"), reference});
    QCOMPARE(o.status, 0);
    QVERIFY(o.err.startsWith("tavrolin-convert: standard input: UTF-8\n"));
    QVERIFY(o.out == w.out);
    QVERIFY(o.out.contains("privet "));
    QVERIFY(!o.out.contains("\xEF\xBF\xBD")); // no U+FFFD anywhere
}

void TestStreaming::reportHasNoSizeLimit() {
    // One character over what the window reports; the report streams into its file.
    const QByteArray big(run::MaxReportedSourceLength + 1, 'a');
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("report.log"));
    const Outcome o = convert({QStringLiteral("-t"), QStringLiteral("-r"), log}, big);
    QCOMPARE(o.status, 0);
    QVERIFY2(o.err.isEmpty(), o.err.constData());
    QCOMPARE(readFile(log).count("Окончание: "), 1);
    QCOMPARE(o.out.size(), big.size() * 2);
    QFile report(log);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray line = QStringLiteral("a = а      -  OK\r\n").toUtf8();
    QVERIFY(report.size() > qint64(big.size()) * line.size());
    report.seek(report.size() / 2);
    const QByteArray middle = report.read(4 * line.size());
    QVERIFY2(middle.contains(QByteArray(line + line)), middle.constData());
}

void TestStreaming::standardInputIsNotBounded() {
    // Over the 64 MiB that Open reads: converted, and never held whole.
    const QByteArray big(64 * 1024 * 1024 + 1, 'a');
    const Outcome o = convert({QStringLiteral("-t")}, big);
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out.size(), big.size() * 2); // every "a" a two-byte "а"
    QVERIFY(o.out.startsWith("ааа") && o.out.endsWith("ааа"));
    // With --save the source is kept beside the result, so the input is read whole, within the
    // limit of Open.
    QTemporaryDir dir;
    const Outcome saved =
        convert({QStringLiteral("-t"), QStringLiteral("-o"), dir.filePath(QStringLiteral("s.txt"))}, big);
    QCOMPARE(saved.status, 1);
    QVERIFY2(saved.err.contains("standard input is larger than 64 MiB"), saved.err.constData());
}

void TestStreaming::nulStopsTheConversion() {
    const QByteArray before = QByteArray("ja\n").repeated(int(Slice));
    const QByteArray input = before + QByteArray("ja\0ja\n", 6) + before;
    QVERIFY(input.indexOf('\0') > 2 * Slice);
    const Outcome o = convert({QStringLiteral("-t")}, input);
    QCOMPARE(o.status, 1);
    QVERIFY2(o.err.contains("tavrolin-convert: standard input is not a text file: it holds NUL characters\n"),
             o.err.constData());
    // What came out is the start of the result of the text before the NUL (here all of it: the
    // plain ASCII before the NUL is converted as it arrives).
    const QByteArray result =
        QStringLiteral("я\n").toUtf8().repeated(int(Slice)) + QStringLiteral("я").toUtf8();
    QVERIFY(!o.out.isEmpty());
    QVERIFY(o.out.size() <= result.size());
    QVERIFY(result.startsWith(o.out));

    // The same in a file, whose slices the workers read themselves.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nul.dat"));
    QVERIFY(writeFile(path, input));
    const Outcome f = convert({QStringLiteral("-t"), path});
    QCOMPARE(f.status, 1);
    QVERIFY2(f.err.contains("holds NUL characters"), f.err.constData());
    QVERIFY(!f.out.isEmpty());
    QVERIFY(f.out.size() <= result.size()); // here the slice with the NUL begins after `before`
    QVERIFY(result.startsWith(f.out));
}

void TestStreaming::fileLongerThanItsSize() {
    // A file of /proc says its size is 0: it is read on as it reads, not by its size.
    const QString path = QStringLiteral("/proc/kallsyms");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("no /proc/kallsyms here");
    const QByteArray bytes = file.readAll();
    if (file.size() != 0 || bytes.size() <= SniffBytes)
        QSKIP("/proc/kallsyms is no file of size 0 longer than the bytes the encoding is decided on");
    const Outcome o = convert({QStringLiteral("-t"), path});
    QCOMPARE(o.status, 0);
    QVERIFY(o.out == convert({QStringLiteral("-t")}, bytes).out);
}

void TestStreaming::standardInputFromAnOffset() {
    // Standard input that is a file already read into: the text is what follows.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.dat"));
    const QByteArray skipped = QStringLiteral("Пропущено\n").toUtf8().repeated(1000);
    const QByteArray text = prose(5 * Chunk);
    QVERIFY(writeFile(path, skipped + text));
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QVERIFY(in.seek(skipped.size()));
    QByteArray out;
    QByteArray err;
    QBuffer outBuffer(&out);
    QBuffer errBuffer(&err);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    QCOMPARE(cli::runConvertTool({QStringLiteral("-t")}, in, outBuffer, errBuffer), 0);
    QVERIFY(out == convert({QStringLiteral("-t")}, text).out);
}

void TestStreaming::slowProducerLineByLine_data() {
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("firstResult");
    QTest::newRow("Latin letters") << QList<QByteArray>{"privet\n", "Shchuka SHCH\r\n", "jozh sh\n",
                                                        "schast'e\n", "kak dela?\n"}
                                   << QStringLiteral("привет\n").toUtf8();
    // The encoding is decided on the first line when the producer stalls after it.
    QList<QByteArray> russian;
    QList<QByteArray> russian1251;
    for (int i = 1; i <= 3; ++i) {
        const QString line = QStringLiteral("привет, мир %1\n").arg(i);
        russian << line.toUtf8();
        russian1251 << text::encodeWindows1251(line);
    }
    QTest::newRow("Russian in UTF-8") << russian << russian.front();
    QTest::newRow("Russian in Windows-1251") << russian1251 << russian.front();
    QTest::newRow("« in a Latin first line")
        << QList<QByteArray>{QStringLiteral("«privet»\n").toUtf8(), "jozh\n", "kak dela?\n"}
        << QStringLiteral("«привет»\n").toUtf8();
}

void TestStreaming::slowProducerLineByLine() {
    // Each line's result must come out before the next line is written.
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, firstResult);
    QProcess p;
    startConverter(p);
    QVERIFY(p.waitForStarted());
    QByteArray out;
    QByteArray sent;
    for (const QByteArray& line : lines) {
        p.write(line);
        QVERIFY(p.waitForBytesWritten(10'000));
        sent += line;
        while (out.count('\n') < sent.count('\n')) {
            QVERIFY2(p.waitForReadyRead(10'000), "a line's result did not come out");
            out += p.readAllStandardOutput();
        }
        QVERIFY2(out.endsWith('\n'), out.constData());
    }
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(10'000));
    out += p.readAllStandardOutput();
    QCOMPARE(p.exitCode(), 0);
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.txt"));
    QVERIFY(writeFile(whole, sent));
    const Outcome w = convert({QStringLiteral("-t"), QStringLiteral("--verbose"), whole});
    QVERIFY(out == w.out);
    QVERIFY(out.startsWith(firstResult));
    // The encoding, then one status line, counting all of the input.
    const QByteArray err = p.readAllStandardError();
    const qsizetype characters = text::decodeText(sent).size();
    QVERIFY2(err.count('\n') == 2 &&
                 err.contains(QByteArray("Исх. симв: " + QByteArray::number(characters) + ',')),
             err.constData());
    QCOMPARE(statusLine(err), statusLine(w.err));
}

void TestStreaming::producerWritingAByteAtATime_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString russian =
        QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю.\nЖду ответа.\n");
    const QString shortLine = QStringLiteral("ёлка и ёж\nЖду ответа, ёлка и ёж стоят у дома.\n");
    for (const char* codec : {"UTF-8", "windows-1251", "KOI8-R", "IBM866", "ISO-8859-5", "x-mac-cyrillic"}) {
        QStringEncoder encoder(codec);
        QTest::addRow("%s", codec) << QByteArray(encoder.encode(russian)) << russian;
        QTest::addRow("%s, a short first line", codec) << QByteArray(encoder.encode(shortLine)) << shortLine;
    }
}

void TestStreaming::producerWritingAByteAtATime() {
    // A producer that stalls after every byte: the encoding is decided on a line end or enough
    // letters, never on the first byte, and the text read is the text written.
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QProcess p;
    startConverter(p);
    QVERIFY(p.waitForStarted());
    for (const char c : bytes) {
        p.write(&c, 1);
        QVERIFY(p.waitForBytesWritten(10'000));
        QThread::msleep(5);
    }
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30'000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    QVERIFY2(out == text.toUtf8(), out.constData());
}

void TestStreaming::piecesEndingAtLineEnds() {
    // Random text through a pipe in slices that end at line ends: the same bytes as the text
    // converted whole.
    QRandomGenerator random(13);
    const char* const words[] = {"sh", "shch", "SHCH", "Sh", "ja", "Ju",   "jo", "'", "y",  "e",  "c", "h",
                                 "s",  "'",    "j",    "A",  "ts", "\r\n", "\n", " ", "zh", "kh", "x", "#"};
    QByteArray text;
    while (text.size() < 200'000)
        text += words[random.bounded(int(std::size(words)))];
    text += '\n';
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.txt"));
    QVERIFY(writeFile(whole, text));
    const Outcome w = convert({QStringLiteral("-t"), QStringLiteral("--verbose"), whole});
    QCOMPARE(w.status, 0);

    QProcess p;
    startConverter(p);
    QVERIFY(p.waitForStarted());
    QVERIFY(feedInPieces(p, text, [&](qsizetype at) {
        const qsizetype end = text.indexOf('\n', at + random.bounded(2000)) + 1;
        return end > 0 ? end : text.size();
    }));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput() == w.out);
    QCOMPARE(statusLine(p.readAllStandardError()), statusLine(w.err));
}

void TestStreaming::growingFileIsOneText_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("added");
    // Long enough for the workers to read the file themselves.
    QTest::newRow("in its last line") << prose(4 * Chunk) + "privet s" << QByteArray("chuka");
    QTest::newRow("after its last line end") << prose(4 * Chunk) << QByteArray("shchuka\n");
    QTest::newRow("a last line of over a megabyte")
        << prose(4 * Chunk) + QByteArray("ja s").repeated(300'000) << QByteArray("hch");
    // A file that was plain ASCII when it was opened: what is added decides, as it would in the
    // whole file; what was decided takes what is added by its rule (UTF-8 losing no byte).
    QStringEncoder koi8("KOI8-R");
    const QByteArray russian = koi8.encode(QStringLiteral("Съешь же ещё этих мягких французских булок.\n"));
    const QByteArray ascii = QByteArray("Privet, shchuka! Zhuk i jozh; SHCH Shch 'ja'\r\n").repeated(3000);
    QTest::newRow("ASCII, then KOI8-R") << ascii << russian;
    QTest::newRow("ASCII in its last line, then KOI8-R") << ascii + "privet " << russian;
    QTest::newRow("UTF-8, then KOI8-R") << prose(4 * Chunk) << russian;
}

void TestStreaming::growingFileIsOneText() {
    // A file that grows while it is read is read to its end as one text, as `cat` reads it.
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, added);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("growing.dat"));
    QVERIFY(writeFile(path, start));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const engine::StandardTable table = engine::defaultStandardTable();
    const engine::AdditionalTable additional;
    stream::StreamSettings settings;
    settings.direction = run::NaTranslateLR;
    settings.table = &table;
    settings.additional = &additional;
    QByteArray out;
    const stream::ByteOut toOut = [&](QByteArrayView bytes) {
        out += bytes;
        return true;
    };
    // Once the encoding is decided: after the size was taken at the start, before the end is read.
    bool grown = false;
    const auto decided = [&](std::optional<text::TextEncoding>) {
        QFile more(path);
        grown = grown || (more.open(QIODevice::Append) && more.write(added) == added.size());
    };
    const stream::StreamOutcome o = stream::streamText(file, settings, toOut, toOut, decided);
    QVERIFY(grown);
    QVERIFY(o.end == stream::StreamEnd::Finished);
    const QByteArray whole = convert({QStringLiteral("-t")}, start + added).out;
    QVERIFY2(out == whole, out.right(80).constData());
}

void TestStreaming::lineBreakInATableEntry_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QByteArray>("line");
    // Lines of many lengths, so that the slices are cut after either line end.
    QTest::newRow("a key of Latin to Cyrillic") << "lr" << QByteArray("privet s\nh drug ");
    QTest::newRow("a value of Cyrillic to Latin") << "rl" << QStringLiteral("привет щ\nдруг ").toUtf8();
}

void TestStreaming::lineBreakInATableEntry() {
    // An entry "s\nh" may match across a line end: the workers and the line-wise runs of a pipe
    // do not cut there, so the output is the whole-text run's (the report keeps one run).
    QFETCH(QString, direction);
    QFETCH(QByteArray, line);
    tables::SaveDefaultStandardTable();
    settings::SaveRegString(settings::Company, settings::SectionSymbols, QStringLiteral("щ"),
                            QStringLiteral("s\nh"));
    QByteArray text;
    for (int i = 0; i < 40'000; ++i)
        text += line + QByteArray::number(i) + '\n';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.dat"));
    QVERIFY(writeFile(path, text));
    const QStringList args{QStringLiteral("-d"), direction};
    const Outcome whole =
        convert(args + QStringList{QStringLiteral("-o"), dir.filePath(QStringLiteral("s")), path});
    const Outcome oneRun =
        convert(args + QStringList{QStringLiteral("-r"), dir.filePath(QStringLiteral("r")), path});
    const Outcome workers = convert(args + QStringList{path});
    QCOMPARE(whole.status, 0);
    QVERIFY(whole.out.contains(direction == u"lr" ? QStringLiteral("привет щ друг").toUtf8()
                                                  : "privet s\nh\ndrug"));
    QVERIFY(oneRun.out == whole.out);
    QVERIFY(workers.out == whole.out);
    QVERIFY(convert(args, text).out == whole.out);

    // The real program on a pipe, a line a write (so that one ends inside the entry), with the
    // same stored table.
    QProcess p;
    startConverter(p, args);
    QVERIFY(p.waitForStarted());
    const QByteArray sent = text.left(text.indexOf(" 200\n") + 5);
    QVERIFY(feedInPieces(p, sent, [&](qsizetype at) { return sent.indexOf('\n', at) + 1; }));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput() == convert(args, sent).out);
}

QTEST_GUILESS_MAIN(TestStreaming)
#include "tst_streaming.moc"
