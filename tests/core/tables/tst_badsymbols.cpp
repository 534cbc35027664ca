// What the user gets from a Symbols.ini that is broken, binary or huge: each row one file, read
// by every reader the program has (the direction list at start-up, the viewer, a run with an
// additional table). No row may crash or hang (a hung or quadratic reader runs into the test's
// time-out; bench_badinput measures what big files cost), each stays within a bounded amount of
// memory, and the user gets the tables the file holds, or none.
#include "TempSettings.h"
#include "TestScale.h"

#include "run/TranslationRun.h"
#include "tables/AddSymbolsModel.h"
#include "tables/DirectionEntries.h"
#include "tables/StandardTableStore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__. The two
// conditions are nested because a compiler without __has_feature could not parse the call in a
// single #if.
#define TAVROLIN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TAVROLIN_ASAN)
#define TAVROLIN_ASAN 1
#endif

// Each value stands for one file content built by writeInput(). DevZero is the exception: it
// becomes a link to a device, and nothing is written.
enum class Input {
    AlphaBeta,
    Utf16WithBom,
    BinaryNoTable,
    BinaryAroundTable,
    DevZero,
    HugeCommentLines,
    HugeOneLine,
    MegabyteName,
    MegabyteKey,
    MegabyteOfCommas,
    MegabyteOfQuotes,
    UnclosedQuoteHeader,
    UnclosedQuotePair,
    QuoteInsideItem,
    TextAfterClosingQuote,
    QuoteLines,
    NoEquals,
    HundredThousandNoEquals,
    HundredThousandTables,
    HundredThousandHeadersOneName,
    HundredThousandPairs,
    HundredThousandPairsOneKey,
};

/// What becomes of the file between start-up (the direction list) and the viewer and the run.
enum class AfterStart { Kept, Removed, Folder, Fifo };

/// Writes a file slice by slice, so the test itself never holds a big input.
class Writer {
public:
    // A failed open is remembered in m_ok; later writes are then skipped and ok() returns false.
    explicit Writer(const QString& path) : m_file(path) { m_ok = m_file.open(QIODevice::WriteOnly); }
    // Writes what is still buffered, but its result is lost, so a caller that wants to know about
    // errors has to call ok() first.
    ~Writer() { flush(); }
    Writer& operator<<(const QByteArray& bytes) {
        m_buffer += bytes;
        // The buffer is written out once it passes 1 MB, so it holds at most 1 MB plus the last
        // slice. Inputs of 50 MB therefore have to arrive in small slices to keep the test's own
        // memory low.
        if (m_buffer.size() > 1024 * 1024)
            flush();
        return *this;
    }
    Writer& operator<<(const QString& text) { return *this << text.toUtf8(); }
    bool ok() {
        // The tail is still in the buffer at this point; without this flush an error in writing it
        // would be missed.
        flush();
        return m_ok;
    }

private:
    void flush() {
        // After the first failure the && skips further writes, while the buffer is still cleared
        // and so cannot grow. An empty buffer writes 0 bytes, which equals its size and counts as
        // success.
        m_ok = m_ok && m_file.write(m_buffer) == m_buffer.size();
        m_buffer.clear();
    }
    QFile m_file;
    QByteArray m_buffer;
    bool m_ok = false;
};

/// Random bytes of every value but 'L' and 'T', so that no header or pair item can arise by chance.
QByteArray noise(qsizetype size, quint32 seed) {
    // The fixed seed gives the same bytes on every run, so a failing row can be repeated.
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        b = char(random.bounded(256));
        if (b == 'L' || b == 'T')
            b = '\0';
    }
    return bytes;
}

// One million odd ASCII letters: 1 MB in the file, but 2 MB as a QString, which stores two bytes
// per character. The rows compare against this same constant, so the input and the expected text
// cannot drift apart.
const QString MegabyteText = QString(1024 * 1024, u'k');

/// The size of the huge rows: 50 MB, or 5 MB at a smaller test scale, still far past every
/// buffer the readers have.
qsizetype hugeMegabytes() {
    return testscale::scaled(50, 5);
}

bool writeInput(Input input, const QString& path) {
    // Handled before the Writer exists, because opening the Writer would create a regular file at
    // the path and the link could not be made.
    if (input == Input::DevZero)
        return QFile::link(u"/dev/zero"_s, path);
    Writer w(path);
    constexpr int Many = 100000;
    switch (input) {
    case Input::AlphaBeta:
        w << u"LNG Alpha\r\nTrsh=ш\r\nTrs=с\r\nTrshch=щ\r\nLNG Beta\r\nTrs=z\r\nTrz=з\r\n"_s;
        break;
    case Input::Utf16WithBom: {
        const QString text = u"LNG Юникод\r\nTrshch=щ\r\nTrja=я\r\n"_s;
        // The bytes FF FE announce little-endian UTF-16, which is the order utf16() has in memory
        // on a little-endian machine. Each code unit takes two bytes, hence size() * 2.
        w << QByteArray("\xFF\xFE")
          << QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        break;
    }
    case Input::BinaryNoTable:
        w << noise(1024 * 1024, 1);
        break;
    case Input::BinaryAroundTable:
        // The line end before LNG closes the noise, so that the header starts an item of its own;
        // the one after the pair keeps the second block of noise out of its value.
        w << noise(512 * 1024, 2) << QByteArray("\r\nLNG Bin\r\nTrab=cd\r\n") << noise(512 * 1024, 3);
        break;
    // Already answered above; listed so that the switch names every value.
    case Input::DevZero:
        break;
    case Input::HugeCommentLines: {
        // The comma splits this line into two items, and neither begins with LNG or Tr.
        const QByteArray line = u"Замечание к таблице: текст, который читатели пропускают\r\n"_s.toUtf8();
        // Counts UTF-8 bytes, not characters, and overshoots the wanted size by less than one
        // line.
        for (qsizetype size = 0; size < hugeMegabytes() * 1000 * 1000; size += line.size())
            w << line;
        w << u"LNG Конец\r\nTrab=cd\r\n"_s;
        break;
    }
    case Input::HugeOneLine:
        // No line end is written between the slices, so together they form a single line.
        for (int i = 0; i < hugeMegabytes(); ++i)
            w << QByteArray(1000 * 1000, '\0');
        w << QByteArray("\r\nLNG End\r\nTrab=cd\r\n");
        break;
    case Input::MegabyteName:
        w << u"LNG "_s << MegabyteText << u"\r\nTrab=cd\r\n"_s;
        break;
    case Input::MegabyteKey:
        // Three pairs: the megabyte key gives x, ab gives cd, and y gives the megabyte. Read in
        // reverse, x becomes the megabyte, while y stays as it is because it is no longer a key.
        w << u"LNG A\r\nTr"_s << MegabyteText << u"=x\r\nTrab=cd\r\nTry="_s << MegabyteText << u"\r\n"_s;
        break;
    case Input::MegabyteOfCommas:
        w << QByteArray("LNG A\r\n") << QByteArray(1024 * 1024, ',') << QByteArray("Trab=cd\r\n");
        break;
    case Input::MegabyteOfQuotes:
        // The first two quotes make an empty quoted item, and the other quotes are text after a
        // closing quote, dropped up to the comma. The pair behind the comma is then an ordinary
        // item.
        w << QByteArray("LNG A\r\n") << QByteArray(1024 * 1024, '"') << QByteArray(",Trab=cd\r\n");
        break;
    case Input::UnclosedQuoteHeader:
        w << QByteArray("\"LNG Q\r\nTrab=cd\r\n");
        break;
    case Input::UnclosedQuotePair:
        // The quote is still open at the comma, so the value is "cd, with a comma"; the line end
        // closes it and Trxy=z is read as usual.
        w << QByteArray("LNG A\r\n\"Trab=cd, with a comma\r\nTrxy=z\r\n");
        break;
    case Input::QuoteInsideItem:
        w << QByteArray("LNG A\r\nTr\"a=b\"\r\n");
        break;
    case Input::TextAfterClosingQuote:
        // The characters ef follow the closing quote and are dropped; the comma after them starts
        // the pair gh=ij.
        w << QByteArray("LNG A\r\n\"Trab=cd\"ef,Trgh=ij\r\n");
        break;
    case Input::QuoteLines:
        // Each line opens a quoted item that its own line end closes while still empty, so no
        // items come out of these lines.
        for (int i = 0; i < Many; ++i)
            w << QByteArray("\"\r\n");
        w << QByteArray("LNG A\r\nTrab=cd\r\n");
        break;
    case Input::NoEquals:
        // Trab, Tr and Trcd have no equals sign. The bare Trab must not take the place of Trab=x
        // below it.
        w << QByteArray("LNG A\r\nTrab\r\nTr\r\nTrab=x\r\nTrcd\r\n");
        break;
    case Input::HundredThousandNoEquals:
        w << QByteArray("LNG A\r\n");
        for (int i = 0; i < Many; ++i)
            w << QByteArray("Trab\r\n");
        w << QByteArray("Trab=x\r\n");
        break;
    case Input::HundredThousandTables:
        // Each table has the same key a with its own number as the value, so the result shows
        // which table was used.
        for (int i = 0; i < Many; ++i)
            w << "LNG T" + QByteArray::number(i) + "\r\nTra=" + QByteArray::number(i) + "\r\n";
        break;
    case Input::HundredThousandHeadersOneName:
        // The headers share one name and each brings one pair for the key ab, with values 0, 1, 2
        // and so on. A result of 0 therefore means that the first pair was used.
        for (int i = 0; i < Many; ++i)
            w << "LNG A\r\nTrab=" + QByteArray::number(i) + "\r\n";
        break;
    case Input::HundredThousandPairs:
        w << QByteArray("LNG Big\r\n");
        for (int i = 0; i < Many; ++i)
            w << "Tr" + QByteArray::number(i) + "=<" + QByteArray::number(i) + ">\r\n";
        break;
    case Input::HundredThousandPairsOneKey:
        w << QByteArray("LNG A\r\n");
        for (int i = 0; i < Many; ++i)
            w << "Trab=" + QByteArray::number(i) + "\r\n";
        break;
    }
    // The final flush happens inside ok(). The Writer is destroyed on return, which closes the
    // file, so the caller finds it complete.
    return w.ok();
}

// Puts something else at the path and returns true once the wanted state is reached. Kept returns
// before anything is touched.
bool changeAfterStart(AfterStart change, const QString& path) {
    if (change == AfterStart::Kept)
        return true;
    // The old file has to go first, since neither mkdir nor mkfifo replaces an existing path.
    if (!QFile::remove(path))
        return false;
    switch (change) {
    case AfterStart::Kept:
    case AfterStart::Removed:
        return true;
    case AfterStart::Folder:
        return QDir().mkdir(path);
    case AfterStart::Fifo:
#ifdef Q_OS_UNIX
        // Opening a pipe for reading normally blocks until someone opens it for writing, and
        // nobody does here. A reader that simply opened the path would hang.
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
        return false;
#endif
    }
    return false;
}

/// Peak memory of the process, from the kernel's high-water mark, which can be reset.
class PeakMemory {
public:
    /// Starts a new measurement; false where the kernel offers none.
    bool reset() {
        QFile refs(u"/proc/self/clear_refs"_s);
        // Writing 5 to clear_refs makes Linux reset the peak, VmHWM, to the current resident size.
        // Where the file cannot be opened, reset() returns false and the caller goes without a
        // measurement.
        if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
            return false;
        // QFile buffers the byte; closing hands it to the kernel. This has to happen before the
        // base value is read.
        refs.close();
        m_base = read("VmRSS:");
        // read() returns 0 when it finds no value, so a base of 0 means that nothing can be
        // measured.
        return m_base > 0;
    }
    /// Megabytes above the start at the highest point since reset().
    qint64 growthMb() const { return (read("VmHWM:") - m_base) / 1024; }

private:
    static qint64 read(const QByteArray& key) {
        QFile status(u"/proc/self/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The line looks like "VmHWM:    12345 kB". Cutting off the key, trimming and taking
            // the part before the first space leaves 12345.
            if (line.startsWith(key))
                return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }
    qint64 m_base = 0;
};

/// What the user sees of the file through each reader.
struct Seen {
    base::Expected<QStringList, tables::SymbolsFileMissing> entries;
    QStringList viewerNames;
    qsizetype viewerPairs = 0;
    QStringList viewerFirstSources;
    // Keeps its default state when RunTranslation() returns an error.
    run::RunResult run;
    bool changed = false;
    // Stays at -1 when the peak could not be measured; the test then skips the memory check.
    qint64 memoryMb = -1;
};

// Follows the order of a real session: the direction list is read from the intact file, then the
// path is changed, and the viewer and the run meet whatever is there now. Moving the change would
// alter what the Removed, Folder and Fifo rows check.
Seen readEverything(const QString& path, AfterStart change, const QString& direction, const QString& source) {
    Seen seen;
    PeakMemory memory;
    // Starts before the first reader, so the peak covers the list, the viewer and the run
    // together.
    const bool measured = memory.reset();
    seen.entries = tables::LoadFile(path);
    seen.changed = changeAfterStart(change, path);
    tables::AddSymbolsModel viewer;
    (void)viewer.LoadSymbols(path);
    seen.viewerNames = viewer.names();
    // No table is chosen by hand, so this counts the pairs of the table the viewer shows after
    // loading. For the file with 100,000 tables that is the first, with its single pair.
    seen.viewerPairs = viewer.CountSymbols();
    // Two sources are enough to recognise the table and keep the expected lists short; mid()
    // simply returns fewer when there are fewer.
    seen.viewerFirstSources = viewer.SrcSymbols().mid(0, 2);
    run::RunInput in;
    in.srcText = source;
    in.direction = direction;
    // The log is needed later, where the test counts the characters reported as not found.
    in.showLog = true;
    in.FullSymbFileName = path;
    engine::EngineState state;
    if (auto run = run::RunTranslation(in, state))
        seen.run = std::move(run).value();
    // Read after the run, when the high-water mark includes the peak of each reader even if its
    // memory has been freed since.
    if (measured)
        seen.memoryMb = memory.growthMb();
    return seen;
}

} // namespace

// The macro specialises a Qt template and has to stand outside the anonymous namespace. It lets
// the two enums be used as test data columns.
Q_DECLARE_METATYPE(Input)
Q_DECLARE_METATYPE(AfterStart)

class TestBadSymbols : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Runs after each row. Without it the assignment in init() would construct the new
    // TempSettings while the old one was still alive.
    void cleanup() { m_settings.reset(); }

    void symbolsFile_data();
    void symbolsFile();

private:
    std::unique_ptr<TempSettings> m_settings;
};

// Qt Test calls this before each data row, so a row starts with new settings and a freshly saved
// standard table, whatever the row before it did.
void TestBadSymbols::init() {
    m_settings = std::make_unique<TempSettings>();
    tables::SaveDefaultStandardTable();
}

// The << operators fill the columns by position, so the values of a row must follow the order of
// the addColumn calls. Each header in the file counts as two start-up entries, the name and the
// name with " <-" for the reverse direction, but as one name in the viewer.
void TestBadSymbols::symbolsFile_data() {
    QTest::addColumn<Input>("input");
    QTest::addColumn<AfterStart>("afterStart");
    QTest::addColumn<int>("entryCount");            // direction entries from the file at start-up
    QTest::addColumn<QStringList>("entries");       // the first of them
    QTest::addColumn<int>("viewerNames");           // tables in the viewer's list
    QTest::addColumn<QStringList>("viewerSources"); // the first pairs it shows
    QTest::addColumn<int>("viewerPairs");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("endText");
    // Bound on the peak memory of the readers and the run. Small inputs get 48 MB: the kernel's
    // high-water mark of the whole process also moves with huge pages and thread arenas (23 MB
    // was seen once on a loaded machine for a row that reads a few bytes).
    QTest::addColumn<int>("memoryMb");

    using A = AfterStart;
    constexpr int Small = 48;
    const QStringList alphaBeta{u"Alpha"_s, u"Alpha <-"_s};
    const QStringList none;
    const QStringList tableA{u"A"_s, u"A <-"_s};

    QTest::newRow("UTF-16 with byte-order mark: read like any other")
        << Input::Utf16WithBom << A::Kept << 2 << QStringList{u"Юникод"_s, u"Юникод <-"_s} << 1
        << QStringList{u"shch"_s, u"ja"_s} << 2 << u"Юникод"_s << u"shchja"_s << u"щя"_s << Small;
    // The direction Bin is not in this file, so the run has no pairs to apply and ab comes back
    // unchanged.
    QTest::newRow("binary, 1 MB with NULs and no table: no entries, text unchanged")
        << Input::BinaryNoTable << A::Kept << 0 << none << 0 << none << 0 << u"Bin"_s << u"ab"_s << u"ab"_s
        << Small;
    QTest::newRow("binary, 1 MB around one table: that table")
        << Input::BinaryAroundTable << A::Kept << 2 << QStringList{u"Bin"_s, u"Bin <-"_s} << 1
        << QStringList{u"ab"_s} << 1 << u"Bin"_s << u"abab"_s << u"cdcd"_s << Small;
#ifdef Q_OS_UNIX
    QTest::newRow("endless device in place of the file: no entries, no message, no hang")
        << Input::DevZero << A::Kept << 0 << none << 0 << none << 0 << u"A"_s << u"ab"_s << u"ab"_s << Small;
#endif
    // At full scale the file is 50 MB and the bound 32 MB, so a reader that kept the whole file in
    // memory would exceed it. The run uses the reverse direction, which turns cd back into ab.
    QTest::addRow("huge, %lld MB of comment lines before a table: the table, file not held",
                  qint64(hugeMegabytes()))
        << Input::HugeCommentLines << A::Kept << 2 << QStringList{u"Конец"_s, u"Конец <-"_s} << 1
        << QStringList{u"ab"_s} << 1 << u"Конец <-"_s << u"cd"_s << u"ab"_s << 32;
    QTest::addRow("huge, %lld MB line of NULs before a table: the table, line not held",
                  qint64(hugeMegabytes()))
        << Input::HugeOneLine << A::Kept << 2 << QStringList{u"End"_s, u"End <-"_s} << 1
        << QStringList{u"ab"_s} << 1 << u"End"_s << u"ab"_s << u"cd"_s << 32;
    QTest::newRow("megabyte table name: listed whole and selectable")
        << Input::MegabyteName << A::Kept << 2 << QStringList{MegabyteText, MegabyteText + u" <-"_s} << 1
        << QStringList{u"ab"_s} << 1 << MegabyteText << u"ab"_s << u"cd"_s << 32;
    QTest::newRow("megabyte key never matches; reversed it is a megabyte result")
        << Input::MegabyteKey << A::Kept << 2 << tableA << 1 << QStringList{MegabyteText, u"ab"_s} << 3
        << u"A <-"_s << u"xy"_s << (MegabyteText + u"y"_s) << 48;
    QTest::newRow("megabyte of commas before a pair: the pair")
        << Input::MegabyteOfCommas << A::Kept << 2 << tableA << 1 << QStringList{u"ab"_s} << 1 << u"A"_s
        << u"ab"_s << u"cd"_s << Small;
    QTest::newRow("megabyte of quotes before a comma and a pair: the pair")
        << Input::MegabyteOfQuotes << A::Kept << 2 << tableA << 1 << QStringList{u"ab"_s} << 1 << u"A"_s
        << u"ab"_s << u"cd"_s << Small;
    QTest::newRow("unclosed quote on a header: the quote ends with its line")
        << Input::UnclosedQuoteHeader << A::Kept << 2 << QStringList{u"Q"_s, u"Q <-"_s} << 1
        << QStringList{u"ab"_s} << 1 << u"Q"_s << u"ab"_s << u"cd"_s << Small;
    // In xyab, xy becomes z and ab becomes the value with the comma, which shows that both lines
    // were read.
    QTest::newRow("unclosed quote on a pair: its comma kept, the next line still read")
        << Input::UnclosedQuotePair << A::Kept << 2 << tableA << 1 << QStringList{u"ab"_s, u"xy"_s} << 2
        << u"A"_s << u"xyab"_s << u"zcd, with a comma"_s << Small;
    QTest::newRow("quote inside an unquoted item: an ordinary character")
        << Input::QuoteInsideItem << A::Kept << 2 << tableA << 1 << QStringList{u"\"a"_s} << 1 << u"A"_s
        << u"\"a"_s << u"b\""_s << Small;
    QTest::newRow("text after a closing quote: dropped up to the comma")
        << Input::TextAfterClosingQuote << A::Kept << 2 << tableA << 1 << QStringList{u"ab"_s, u"gh"_s} << 2
        << u"A"_s << u"abgh"_s << u"cdij"_s << Small;
    QTest::newRow("100,000 lines of one quote each: the table below")
        << Input::QuoteLines << A::Kept << 2 << tableA << 1 << QStringList{u"ab"_s} << 1 << u"A"_s << u"ab"_s
        << u"cd"_s << Small;
    QTest::newRow("pair items without \"=\": passed over")
        << Input::NoEquals << A::Kept << 2 << tableA << 1 << QStringList{u"ab"_s} << 1 << u"A"_s << u"ab"_s
        << u"x"_s << Small;
    QTest::newRow("100,000 pair items without \"=\": passed over")
        << Input::HundredThousandNoEquals << A::Kept << 2 << tableA << 1 << QStringList{u"ab"_s} << 1
        << u"A"_s << u"ab"_s << u"x"_s << Small;
    // The 100,000 headers give 200,000 entries. The last table maps a to 99999, so aa becomes
    // 99999 twice, ten nines in a row.
    QTest::newRow("100,000 tables: all listed, the last one runs")
        << Input::HundredThousandTables << A::Kept << 200000 << QStringList{u"T0"_s, u"T0 <-"_s} << 100000
        << QStringList{u"a"_s} << 1 << u"T99999"_s << u"aa"_s << u"9999999999"_s << 96;
    // The start-up list repeats the name for each header, while the viewer shows it once and
    // gathers the pairs of all the headers under it.
    QTest::newRow("100,000 headers of one name: listed once, its first pair wins")
        << Input::HundredThousandHeadersOneName << A::Kept << 200000 << tableA << 1
        << QStringList{u"ab"_s, u"ab"_s} << 100000 << u"A"_s << u"ab"_s << u"0"_s << 96;
    // At the start of 12345-7 the keys 1, 12, 123, 1234 and 12345 all match, and the longest gives
    // <12345>. The hyphen has no key and is kept, then 7 gives <7>.
    QTest::newRow("100,000 pairs in one table: the longest key wins")
        << Input::HundredThousandPairs << A::Kept << 2 << QStringList{u"Big"_s, u"Big <-"_s} << 1
        << QStringList{u"0"_s, u"1"_s} << 100000 << u"Big"_s << u"12345-7"_s << u"<12345>-<7>"_s << 96;
    QTest::newRow("100,000 pairs of one key: the first wins")
        << Input::HundredThousandPairsOneKey << A::Kept << 2 << tableA << 1 << QStringList{u"ab"_s, u"ab"_s}
        << 100000 << u"A"_s << u"abab"_s << u"00"_s << 96;
    // The two tables gave four entries at start-up, while the viewer and the run, which come after
    // the removal, find none. The text therefore stays shchs.
    QTest::newRow("file removed after start-up: the run converts with no pairs")
        << Input::AlphaBeta << A::Removed << 4 << alphaBeta << 0 << none << 0 << u"Alpha"_s << u"shchs"_s
        << u"shchs"_s << Small;
    QTest::newRow("file replaced by a folder after start-up: the run converts with no pairs")
        << Input::AlphaBeta << A::Folder << 4 << alphaBeta << 0 << none << 0 << u"Alpha"_s << u"shchs"_s
        << u"shchs"_s << Small;
#ifdef Q_OS_UNIX
    QTest::newRow("file replaced by a pipe after start-up: no hang, no pairs")
        << Input::AlphaBeta << A::Fifo << 4 << alphaBeta << 0 << none << 0 << u"Alpha"_s << u"shchs"_s
        << u"shchs"_s << Small;
#endif
}

void TestBadSymbols::symbolsFile() {
    QFETCH(Input, input);
    QFETCH(AfterStart, afterStart);
    QFETCH(int, entryCount);
    QFETCH(QStringList, entries);
    QFETCH(int, viewerNames);
    QFETCH(QStringList, viewerSources);
    QFETCH(int, viewerPairs);
    QFETCH(QString, direction);
    QFETCH(QString, source);
    QFETCH(QString, endText);
    QFETCH(int, memoryMb);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Symbols.ini"_s);
    QVERIFY(writeInput(input, path));

    const Seen seen = readEverything(path, afterStart, direction, source);

    // Without this check a failed mkdir or mkfifo would leave a missing file behind, and the row
    // would pass for the wrong reason.
    QVERIFY(seen.changed);
#ifdef TAVROLIN_ASAN
    // The sanitizer's own bookkeeping swamps the readers' memory.
    Q_UNUSED(memoryMb);
#else
    // The value is negative when nothing was measured, and the row is then judged by its results
    // alone.
    if (seen.memoryMb >= 0)
        QVERIFY2(seen.memoryMb <= memoryMb, qPrintable(u"%1 MB at the peak"_s.arg(seen.memoryMb)));
#endif

    QVERIFY(seen.entries.has_value());
    QCOMPARE(seen.entries->size(), entryCount);
    // Only as many entries as the row lists are compared; the count above covers the rest.
    QCOMPARE(seen.entries->mid(0, entries.size()), entries);

    QCOMPARE(seen.viewerNames.size(), viewerNames);
    // first() needs a non-empty list, and some rows expect no names at all.
    if (viewerNames > 0)
        QCOMPARE(seen.viewerNames.first(), entries.first());
    QCOMPARE(seen.viewerPairs, viewerPairs);
    QCOMPARE(seen.viewerFirstSources, viewerSources);

    QCOMPARE(seen.run.outcome, run::RunOutcome::Finished);
    // Comparing the sizes first makes a wrong length fail with two numbers, before two texts of up
    // to a megabyte are compared.
    QCOMPARE(seen.run.endText.size(), endText.size());
    QCOMPARE(seen.run.endText, endText);
    // With no pairs left, each source character is looked up and logged by itself: shchs has to
    // give five such lines.
    if (afterStart != AfterStart::Kept)
        QCOMPARE(seen.run.txtLog.count(u" - символ не найден\r\n"_s), source.size());
}

QTEST_GUILESS_MAIN(TestBadSymbols)
#include "tst_badsymbols.moc"
