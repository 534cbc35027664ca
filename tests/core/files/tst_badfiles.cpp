// What the user gets from Open on broken, binary, huge or hostile files: each row one file.
// Nothing may crash or hang, memory stays bounded, and the boxes get the promised text or the
// file is refused with a message that names it.
#include "DocumentFiles.h"
#include "TestScale.h"
#include "TextChecks.h"
#include "files/RtfWriter.h"
#include "files/TextDocuments.h"
#include "files/TranslationText.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

/// File content: head, then `repeated` written `times` times, then tail. With `sparse` the
/// middle is instead `times` zero bytes that take no disk space.
struct Bytes {
    // Written first and unconditionally; an empty array stands for a row without a head.
    QByteArray head;
    QByteArray repeated;
    // Counts copies of `repeated`, or zero bytes when `sparse` is set. Without `sparse`, a count
    // above zero needs a `repeated` that is not empty, because write() divides by its size.
    qint64 times = 0;
    QByteArray tail;
    bool sparse = false;
};

/// Expected text, in the same shape, so that huge expectations need not be built.
struct Text {
    // The lengths of the parts must add up to that of the opened text: firstDifference() compares
    // the total before any character.
    QString head;
    QString repeated;
    qint64 times = 0;
    QString tail;
};

// Picks the branch of open() and with it the columns that count. Read compares both texts, Refused
// compares the error kind, Survives looks at the source alone; the remaining columns of such a row
// are filler.
enum class Outcome {
    Read,     ///< the source box gets `source`, the result box `result` (none: it keeps its text)
    Refused,  ///< an error text that names the file and holds `error`; no texts
    Survives, ///< read; nothing to promise about the text beyond: CR LF line ends only, no NUL
};

// A plain literal turns into a QByteArray that ends before its first NUL. Rows whose bytes include
// NUL therefore build the array themselves and give its length.
Bytes raw(const QByteArray& bytes) {
    Bytes b;
    b.head = bytes;
    return b;
}
Bytes big(const QByteArray& head, const QByteArray& repeated, qint64 times, const QByteArray& tail = {}) {
    return {head, repeated, times, tail};
}
// Leaves `repeated` empty, which works because write() tests `sparse` before it divides by the
// size of the repeated part.
Bytes sparse(qint64 size) {
    return {{}, {}, size, {}, true};
}
Text expected(const QString& s) {
    Text t;
    t.head = s;
    return t;
}
Text bigText(const QString& head, const QString& repeated, qint64 times, const QString& tail = {}) {
    return {head, repeated, times, tail};
}

// AddressSanitizer keeps freed memory in quarantine: there memory is not checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested, not joined to defined() with &&: a preprocessor that lacks __has_feature
// could not parse the call, even behind a false condition.
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

constexpr files::FileErrorKind refusedAsBinary = files::FileErrorKind::NotText;
constexpr files::FileErrorKind refusedAsNoRtf = files::FileErrorKind::NotRtf;
constexpr files::FileErrorKind refusedAsTooLarge = files::FileErrorKind::TooLarge;

// Writes head, middle and tail in that order and gives false on the first short write, so that a
// full disk fails the row at its setup and not at the comparison of texts.
bool write(const QString& path, const Bytes& b) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(b.head) != b.head.size())
        return false;
    if (b.sparse) {
        // The resize adds the zeros as a hole behind the head. The position does not follow the
        // new size, so without the seek the tail would land inside the hole.
        if (!f.resize(b.head.size() + b.times) || !f.seek(f.size()))
            return false;
    } else if (b.times > 0) {
        // Written in slices of about a megabyte, so that the test holds no copy of a huge file.
        const qint64 perSlice = std::max<qint64>(1, (1 << 20) / b.repeated.size());
        // For "\r\n" a slice holds 1,048,576 / 2 = 524,288 copies. A repeated part longer than a
        // megabyte would give 0 here, which the max turns into one copy a slice.
        const QByteArray slice = b.repeated.repeated(perSlice);
        qint64 left = b.times;
        for (; left >= perSlice; left -= perSlice)
            if (f.write(slice) != slice.size())
                return false;
        // Fewer than perSlice copies are left. Of 5,000,000 "\r\n", nine slices take 4,718,592 and
        // this writes the other 281,408. None left gives an empty array, whose write returns 0 and
        // passes.
        const QByteArray rest = b.repeated.repeated(left);
        if (f.write(rest) != rest.size())
            return false;
    }
    return f.write(b.tail) == b.tail.size();
}

/// Where got differs from the expected text, or -1.
qsizetype firstDifference(QStringView got, const Text& t) {
    // The length is worked out and compared first. Once it matches, `at` cannot pass the end of
    // `got`, which sliced() requires. A wrong length returns the shorter of the two, which is
    // never negative and so differs from the -1 of a match.
    const qsizetype length = t.head.size() + t.repeated.size() * t.times + t.tail.size();
    // Zero or more is the place reached so far; below zero, a difference was found at -at - 1. A
    // difference at 0 is kept as -1 and one at 5 as -6, so that place 0 can be told from "no
    // difference yet".
    qsizetype at = 0;
    auto expectNext = [&](QStringView expected) {
        if (at < 0)
            return;
        // Whole pieces are compared first. The loop over single characters runs once at most, for
        // the piece that fails, to find the exact place in it.
        if (!got.sliced(at).startsWith(expected)) {
            for (qsizetype i = 0; i < expected.size(); ++i)
                if (at + i >= got.size() || got[at + i] != expected[i]) {
                    at += i;
                    break;
                }
            at = -at - 1;
            return;
        }
        at += expected.size();
    };
    if (got.size() != length)
        return std::min(got.size(), length);
    expectNext(t.head);
    // Ends at the first difference, so a wrong text of millions of repeats is not walked to its
    // end.
    for (qint64 i = 0; i < t.times && at >= 0; ++i)
        expectNext(t.repeated);
    expectNext(t.tail);
    return at < 0 ? -at - 1 : -1;
}

#ifdef Q_OS_LINUX
// Returns the number behind a field of the process status, or -1 if the file or the field is not
// there. From a line such as "VmRSS:   1234 kB" it cuts the field name, trims the blanks and takes
// the part before the next space, 1234. `field` must include the colon.
qint64 statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

/// Resets the peak resident size to the current one; false where the kernel cannot.
bool resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}
#endif

// The seed is fixed, so each run gets the same bytes and a failure can be repeated. With
// `withoutNul`, a zero becomes 1 instead of being dropped, which keeps the size as asked.
QByteArray randomBytes(qsizetype size, bool withoutNul) {
    QRandomGenerator random(20240601);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        c = static_cast<char>(random.bounded(256));
        if (withoutNul && c == 0)
            c = 1;
    }
    return bytes;
}

// Each group names another code page and then uses it for one escaped byte, so the reader has to
// act on the page and not just parse its number. Anything it kept for each page would pile up
// 400,000 times and count in the memory check of open().
QByteArray rtfEveryCodePage() {
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int page = 1; page <= 400000; ++page)
        rtf += "{\\ansicpg" + QByteArray::number(page) + " \\'c0a}";
    return rtf + "}";
}

} // namespace

// Qt Test stores the values of a row as meta types. The macro specialises a template of Qt, which
// cannot be done inside another namespace, so these lines stand after the end of the unnamed one.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(Text)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(files::FileErrorKind)
Q_DECLARE_METATYPE(std::optional<Text>)

class TestBadFiles : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the slot with the suffix _data first, then runs the slot of the same name once
    // for each row that it added.
    void open_data();
    void open();
    void saveMemory_data();
    void saveMemory();
};

// The order of the columns is the order in which the three helpers below stream their values; a
// column added here needs a value in all three.
void TestBadFiles::open_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("input");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<Text>("source");
    QTest::addColumn<std::optional<Text>>("result");
    QTest::addColumn<files::FileErrorKind>("error");

    // No value says that opening leaves the result box alone, while `empty` is a value with no
    // characters and says that the box is cleared. open() compares has_value(), so the two cannot
    // stand in for each other.
    const std::optional<Text> kept;
    const std::optional<Text> empty = expected({});
    const qint64 limit = files::maxDocumentBytes;
    const qint64 mb20 = 20 * 1024 * 1024;
    // The error kind at the end only fills its column: open() does not look at it for a file that
    // is read. The same holds in `survives`.
    auto read = [](const QByteArray& row, const char* name, const Bytes& input, const Text& source,
                   const std::optional<Text>& result) {
        QTest::newRow(row.constData()) << QString::fromLatin1(name) << input << Outcome::Read << source
                                       << result << files::FileErrorKind::Missing;
    };
    auto refused = [](const QByteArray& row, const char* name, const Bytes& input,
                      files::FileErrorKind error) {
        QTest::newRow(row.constData()) << QString::fromLatin1(name) << input << Outcome::Refused << Text()
                                       << std::optional<Text>() << error;
    };
    auto survives = [](const QByteArray& row, const char* name, const Bytes& input) {
        QTest::newRow(row.constData()) << QString::fromLatin1(name) << input << Outcome::Survives << Text()
                                       << std::optional<Text>() << files::FileErrorKind::Missing;
    };

    // Text files.
    read("empty .txt: both boxes emptied", "a.txt", raw(""), expected({}), empty);
    read("empty other file: source emptied, result kept", "a.dat", raw(""), expected({}), kept);
    // The explicit length 10 keeps the three NUL bytes at the end. The literal is split after \x7F
    // because a hex escape takes in every hex digit that follows, and the E of ELF is one.
    refused("binary .txt (ELF header with NUL)", "a.txt",
            raw(QByteArray("\x7F"
                           "ELF\x02\x01\x01\0\0\0",
                           10)),
            refusedAsBinary);
    refused("binary other file (PNG header)", "a.png", raw(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)),
            refusedAsBinary);
    // A megabyte of random bytes holds about 4,000 zeros. The next row takes the same bytes with
    // those zeros turned into 1, so the NUL bytes alone make the difference between refused and
    // read.
    refused("1 MB random bytes", "a.txt", raw(randomBytes(1 << 20, false)), refusedAsBinary);
    survives("1 MB random bytes without NUL: read as Windows-1251", "a.txt", raw(randomBytes(1 << 20, true)));
    // A cut by the end keeps a text UTF-8, however short; the cut byte is its Windows-1251 letter.
    read("UTF-8 cut at the end stays UTF-8", "a.dat", raw("caf\xC3\xA9 \xC3"), expected(u"café Г"_s), kept);
    read("UTF-8 cut inside its one letter stays UTF-8", "a.dat", raw("\xD0\xB6\xD0"), expected(u"жР"_s),
         kept);
    // Here the first lone C3 is followed by a space, so the fault is not a cut at the end. The
    // whole text then changes its encoding, with it the valid pair C3 A9, which becomes the two
    // characters Г and ©.
    read("invalid UTF-8 is read as Windows-1251", "a.dat", raw("caf\xC3\xA9 \xC3 \xC3"),
         expected(u"cafГ© Г Г"_s), kept);
    // The three bytes would be U+D800, which UTF-8 does not allow. Read one by one in Windows-1251
    // they are н, a no-break space and Ђ.
    read("encoded surrogate is no UTF-8", "a.dat", raw("\xED\xA0\x80"), expected(u"н\u00A0Ђ"_s), kept);
    // Unlike the row without a mark, one bad byte in the middle does not change the encoding of
    // the rest: the mark settles it, and FF alone becomes я.
    read("UTF-8 byte-order mark, then an invalid byte: its Windows-1251 letter", "a.dat",
         raw("\xEF\xBB\xBF"
             "a\xFF"
             "b"),
         expected(u"aяb"_s), kept);
    // Five bytes: the mark, the two of "a", and a single "b" that has no second half.
    read("UTF-16 with an odd last byte: a replacement character", "a.dat",
         raw(QByteArray("\xFF\xFE"
                        "a\0b",
                        5)),
         expected(u"a\uFFFD"_s), kept);
    refused("UTF-16 holding NUL", "a.txt",
            raw(QByteArray("\xFF\xFE"
                           "a\0\0\0",
                           6)),
            refusedAsBinary);
    // "\n\r" counts as two line ends, since only "\r\n" is a pair. The heading's own line end and
    // an empty line thus come before S1. Three line ends follow S2; two belong to the layout and
    // one stays in the source.
    read("mixed line ends in our layout", "a.txt",
         raw("\xC8\xF1\xF5\xEE\xE4\xED\xFB\xE9 "
             "\xF2\xE5\xEA\xF1\xF2:\n\rS1\rS2\r\n\n\n\xCF\xE5\xF0\xE5\xE2\xEE\xE4:\r\rR\n"),
         expected(u"S1\r\nS2\r\n"_s), expected(u"R"_s));
    read("mixed line ends in another file become CR LF", "a.dat", raw("a\rb\nc\r\nd\n\re"),
         expected(u"a\r\nb\r\nc\r\nd\r\n\r\ne"_s), kept);
    read("lone CRs only", "a.txt", raw(QByteArray(100000, '\r')), bigText({}, u"\r\n"_s, 100000), empty);
    read("20 MB in one line, ASCII", "a.txt", big({}, "a", mb20), bigText({}, u"a"_s, mb20), empty);
    read("20 MB in one line, Windows-1251", "a.txt", big({}, "\xE6", mb20), bigText({}, u"ж"_s, mb20), empty);
    // Half the count, as ж takes two bytes in UTF-8; the file is again 20 MB.
    read("20 MB in one line, UTF-8", "a.dat", big({}, "\xD0\xB6", mb20 / 2), bigText({}, u"ж"_s, mb20 / 2),
         kept);
    read("20 MB in one line, UTF-8 cut inside its last letter", "a.dat",
         big({}, "\xD0\xB6", mb20 / 2, "\xD0"), bigText({}, u"ж"_s, mb20 / 2, u"Р"_s), kept);
    read("our layout with a 20 MB source line", "a.txt",
         big("\xC8\xF1\xF5\xEE\xE4\xED\xFB\xE9 \xF2\xE5\xEA\xF1\xF2:\r\n\r\n", "x", mb20,
             "\r\n\r\n\xCF\xE5\xF0\xE5\xE2\xEE\xE4:\r\n\r\ny\r\n"),
         bigText({}, u"x"_s, mb20), expected(u"y"_s));
    // The result heading comes first here and the source heading ends the file, so the lines
    // between them are the result. Three of the line ends belong to the layout: the empty line
    // below the first heading and the two in front of the second.
    read("5 million empty lines between the headings", "a.txt",
         big("\xCF\xE5\xF0\xE5\xE2\xEE\xE4:\r\n", "\r\n", 5'000'000,
             "\xC8\xF1\xF5\xEE\xE4\xED\xFB\xE9 \xF2\xE5\xEA\xF1\xF2:\r\n"),
         expected({}), bigText({}, u"\r\n"_s, 5'000'000 - 3));
    refused("one byte over the size limit", "a.txt", sparse(limit + 1), refusedAsTooLarge);
    refused("far over the size limit", "a.rtf", sparse(8 * limit), refusedAsTooLarge);
    // The first size that is not refused unread. The file is all zeros, so the kind of the error
    // tells that its content was looked at.
    refused("at the size limit: read, and refused for its NUL bytes", "a.dat", sparse(limit),
            refusedAsBinary);

    // RTF documents.
    refused("empty .rtf", "a.rtf", raw(""), refusedAsNoRtf);
    refused("binary .rtf", "a.rtf", raw(randomBytes(1 << 20, false)), refusedAsNoRtf);
    // CF F0 E8 are При and EC E8 are ми in Windows-1251. The last escape has lost both of its
    // digits and gives no character.
    read("truncated: the text up to the cut", "a.rtf",
         raw("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'cf\\'f0\\'e8\\par "
             "\\'ec\\'e8\\'"),
         expected(u"При\r\nми"_s), kept);
    read("truncated inside the font table: no text", "a.rtf", raw("{\\rtf1{\\fonttbl{\\f0\\fcharset204 Ari"),
         expected({}), kept);
    read("unbalanced: extra closing braces end the document", "a.rtf", raw("{\\rtf1 a}}}}b{c}"),
         expected(u"a"_s), kept);
    // A group may change the format but not the flow of the text: a, b and c follow each other
    // through the open groups, with one line break from \par.
    read("unbalanced: groups never closed", "a.rtf", raw("{\\rtf1 {\\b a{\\i b{\\par c"),
         expected(u"ab\r\nc"_s), kept);
    // As many braces close as were opened, which leads back to the outermost group; a c in the
    // result shows that the depth was counted exactly.
    read("100,000 levels deep, closed", "a.rtf",
         big("{\\rtf1 a", "{", 100'000, "b" + QByteArray(100'000, '}') + "c}"), expected(u"abc"_s), kept);
    read("100,000 levels deep, never closed", "a.rtf", big("{\\rtf1 a", "{", 100'000, "b"), expected(u"ab"_s),
         kept);
    // The word after \* is unknown, so its group is skipped with everything nested in it. The b is
    // lost, and the c is read only if the skipping ends at the one brace that matches.
    read("100,000 levels deep inside a skipped destination", "a.rtf",
         big("{\\rtf1 a{\\*\\x", "{", 100'000, "b" + QByteArray(100'000, '}') + "}c}"), expected(u"ac"_s),
         kept);
    // Past the reader's depth limit of a million at every scale.
    const qint64 levels = testscale::scaled(20'000'000, 2'000'000);
    // The b stands deeper than the limit and is not read, while the a before the braces is kept:
    // the file counts as opened, not refused.
    read(QByteArray::number(levels / 1'000'000) + " million levels deep", "a.rtf",
         big("{\\rtf1 a", "{", levels, "b"), expected(u"a"_s), kept);
    // The bytes announced by \bin are data, not text. The count reaches past the end, so it takes
    // in the b and the closing brace as well.
    read("\\bin beyond the end", "a.rtf", raw("{\\rtf1 a\\bin1000000 b}"), expected(u"a"_s), kept);
    read("\\bin with a number beyond 64 bits", "a.rtf", raw("{\\rtf1 a\\bin99999999999999999999999999 b}"),
         expected(u"a"_s), kept);
    // A negative count skips nothing, so the b is still text.
    read("\\bin with a negative number", "a.rtf", raw("{\\rtf1 a\\bin-99999999999999999999 b}"),
         expected(u"ab"_s), kept);
    // The c stands behind the brace that closes the document, so it is not expected. The space
    // after a number ends the control word and is no text either.
    read(
        "huge numbers everywhere", "a.rtf",
        raw("{\\rtf1\\ansicpg99999999999999999999\\deff99999999999999999999{\\fonttbl{\\f99999999999999999999"
            "\\fcharset99999999999999999999 X;}}\\f-99999999999999999999\\fs99999999999999999999 a"
            "\\uc99999999999999999999 b\\u99999999999999999999?}c}"),
        expected(u"ab\uFFFF"_s), kept);
    const qint64 tenMillion = testscale::scaled(10'000'000, 100'000);
    const qint64 fiveMillion = tenMillion / 2;
    const QByteArray millions = QByteArray::number(double(tenMillion) / 1e6);
    read("a number of " + millions + " million digits", "a.rtf", big("{\\rtf1 a\\fs", "9", tenMillion, " b}"),
         expected(u"ab"_s), kept);
    read("a control word of " + millions + " million letters", "a.rtf",
         big("{\\rtf1 a\\", "x", tenMillion, " b}"), expected(u"ab"_s), kept);
    const qint64 paragraph = testscale::scaled(mb20, 1 << 20);
    read(QByteArray::number(paragraph >> 20) + " MB of text in one paragraph", "a.rtf",
         big("{\\rtf1 ", "a", paragraph, "}"), bigText({}, u"a"_s, paragraph), kept);
    // The last \par has no paragraph after it and gives no line break, hence one break fewer than
    // there are \par words.
    read(QByteArray::number(double(fiveMillion) / 1e6) + " million paragraphs", "a.rtf",
         big("{\\rtf1 ", "\\par ", fiveMillion, "}"), bigText({}, u"\r\n"_s, fiveMillion - 1), kept);
    read(QByteArray::number(double(fiveMillion) / 1e6) + " million \\u characters with fallbacks", "a.rtf",
         big("{\\rtf1\\uc1 ", "\\u1046?", fiveMillion, "}"), bigText({}, u"Ж"_s, fiveMillion), kept);
    // In EBCDIC page 37 the byte 25 is a line feed, and in ASCII it is the percent sign. The row
    // has it both plain and escaped; if either came out as a lone LF, the check for CR LF line
    // ends would fail.
    survives("EBCDIC code page: its line feed byte is no line end", "a.rtf",
             raw("{\\rtf1\\ansicpg37 a%b\\'25c}"));
    survives("400,000 different code pages named", "a.rtf", raw(rtfEveryCodePage()));
    survives("1 MB random bytes after the RTF mark", "a.rtf", raw("{\\rtf1 " + randomBytes(1 << 20, false)));
}

void TestBadFiles::open() {
    QFETCH(QString, name);
    QFETCH(Bytes, input);
    QFETCH(Outcome, outcome);
    QFETCH(Text, source);
    QFETCH(std::optional<Text>, result);
    QFETCH(files::FileErrorKind, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(write(path, input));
    const qint64 fileSize = QFileInfo(path).size();

#ifdef Q_OS_LINUX
    // The peak must be reset before the current size is read and both before the file is opened,
    // or the peak of an earlier row would count as growth of this one. Where the reset fails the
    // figures are still computed, but not judged.
    const bool measured = !addressSanitizer && resetPeakMemory();
    const qint64 before = statusKb("VmRSS:");
#endif
    const testfiles::Opened opened = testfiles::openDocument(path);
#ifdef Q_OS_LINUX
    // The bytes, their text at two bytes a character and a copy or two of it, and no more.
    const qint64 grownMb = (statusKb("VmHWM:") - before) / 1024;
    // A 20 MB file may take 64 + 8 * 20 = 224 MB. The size is capped at one byte over the limit,
    // so a file far larger than that earns no larger allowance.
    const qint64 boundMb = 64 + 8 * std::min(fileSize, files::maxDocumentBytes + 1) / (1024 * 1024);
    if (measured)
        QVERIFY2(grownMb <= boundMb,
                 qPrintable(QStringLiteral("took %1 MB, more than %2 MB").arg(grownMb).arg(boundMb)));
#endif

    switch (outcome) {
    case Outcome::Read: {
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        const qsizetype at = firstDifference(opened.source, source);
        QVERIFY2(
            at < 0,
            qPrintable(QStringLiteral("source differs at %1: %2").arg(at).arg(opened.source.mid(at, 40))));
        // Compared before the texts, so that *opened.result is reached only when both sides have a
        // value.
        QCOMPARE(opened.result.has_value(), result.has_value());
        if (result) {
            const qsizetype atResult = firstDifference(*opened.result, *result);
            QVERIFY2(atResult < 0, qPrintable(QStringLiteral("result differs at %1").arg(atResult)));
        }
        break;
    }
    case Outcome::Refused:
        QVERIFY(!opened.ok());
        // The message must show the path with the separators of the platform, as the user knows
        // it, not in Qt's form with slashes.
        QVERIFY2(opened.error.contains(QDir::toNativeSeparators(path)), qPrintable(opened.error));
        QCOMPARE(opened.kind, error);
        QVERIFY(opened.source.isEmpty());
        QVERIFY(!opened.result.has_value());
        break;
    case Outcome::Survives:
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QVERIFY(!opened.source.contains(QChar(u'\0')));
        QVERIFY(onlyCrLfLineEnds(opened.source));
        break;
    }
}

// Filter 1 saves the text layout and 2 the RTF one, as in the check at the end of saveMemory().
// The units differ in what the writer has to do for each character: change the encoding, lengthen
// a lone LF or CR to a pair, or escape a brace.
void TestBadFiles::saveMemory_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("filter");
    QTest::newRow("Latin, Windows-1251 text layout") << u"ab\r\n"_s << 1;
    QTest::newRow("Cyrillic, Windows-1251 text layout") << u"жы\n"_s << 1;
    QTest::newRow("beyond Windows-1251: UTF-8 text layout") << u"ж\u4E2D\r"_s << 1;
    QTest::newRow("Cyrillic, RTF") << u"жы\r\n"_s << 2;
    QTest::newRow("beyond Windows-1251, RTF") << u"ж\u4E2D{"_s << 2;
}

void TestBadFiles::saveMemory() {
    // A save writes in slices: within 4 bytes per character beyond the two texts, and far less.
    QFETCH(QString, unit);
    QFETCH(int, filter);
    const qsizetype chars = 20'000'000;
    // The division rounds down, so a unit is never cut: three characters give 6,666,666 units and
    // 19,999,998 characters.
    const QString source = unit.repeated(chars / unit.size());
    // One string serves as both texts. It is built before the memory is first read, so it is part
    // of the starting size and not of the growth.
    const QString& result = source;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"saved.out"_s);
#ifdef Q_OS_LINUX
    const bool measured = !addressSanitizer && resetPeakMemory();
    const qint64 before = statusKb("VmRSS:");
#endif
    const files::FileResult<void> saved = files::saveDocument(path, filter, source, result);
    QVERIFY(saved.has_value());
#ifdef Q_OS_LINUX
    const qint64 grownMb = (statusKb("VmHWM:") - before) / 1024;
    // For 40 million characters in the two texts together this comes to 152 MB.
    const qint64 boundMb = 4 * (source.size() + result.size()) / (1024 * 1024);
    qInfo("%lld MB beyond the texts of %lld characters", grownMb, qint64(source.size() + result.size()));
    if (measured)
        QVERIFY2(grownMb <= boundMb,
                 qPrintable(QStringLiteral("took %1 MB, more than %2 MB").arg(grownMb).arg(boundMb)));
#endif
    // The slices join to the very document of the whole texts.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Built after the measurement on purpose: the whole document in memory would itself raise the
    // peak.
    const QByteArray whole = filter == 2 ? files::plainTextToRtf(files::rtfDocumentText(source, result))
                                         : files::translationTextBytes(source, result);
    // The sizes are compared by QCOMPARE, which prints both. The bytes then go through QVERIFY,
    // which prints none of the many megabytes.
    QCOMPARE(f.size(), qint64(whole.size()));
    QVERIFY(f.readAll() == whole);
}

QTEST_GUILESS_MAIN(TestBadFiles)
#include "tst_badfiles.moc"
