/*
 * Checks how a symbols file becomes headers and pairs: the cutting of text into items, the
 * classing of each item, and the reading of whole files with their encoding and status. The table
 * functions feed rows to the tests of the same stem, which compare items in the short text form
 * that describe() and readDescribed() give. The cutting and classing tests work on strings in
 * memory, while the others write files into one temporary folder shared by the whole class.
 * Several tests take a second way to the same result, such as pieces against whole text or one
 * encoding against another, and require both to agree.
 */
#include "SymbolsFixture.h"

#include "tables/AdditionalTableLoader.h"
#include "tables/SymbolsFile.h"
#include "text/TextDecoding.h"
#include "text/Windows1251.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tables::SymbolsItemKind;
using tables::SymbolsReadStatus;

namespace {

// The splitter hands items to the callback as it finds them. finish() must follow the last feed(),
// since the text may end inside an item, as in the row with an unclosed quote and no line end.
QStringList split(QStringView text) {
    QStringList items;
    tables::SymbolsItemSplitter splitter([&items](const QString& item) { items.append(item); });
    splitter.feed(text);
    splitter.finish();
    return items;
}

// The same as split(), but with the text given in runs of pieceLength characters, the last one
// shorter where the text runs out. pieceLength must be above zero, or the loop would not advance.
QStringList splitInPieces(QStringView text, qsizetype pieceLength) {
    QStringList items;
    tables::SymbolsItemSplitter splitter([&items](const QString& item) { items.append(item); });
    for (qsizetype i = 0; i < text.size(); i += pieceLength)
        splitter.feed(text.mid(i, pieceLength));
    splitter.finish();
    return items;
}

} // namespace

// QtTest calls the private slots in the order they are declared. A slot whose name ends in _data
// fills the rows, and the slot without that ending then runs once for each row.
class TestSymbolsFile : public QObject {
    Q_OBJECT
private slots:
    void splitter_data();
    void splitter();
    void splitterPieces_data();
    void splitterPieces();
    void classify_data();
    void classify();
    void readLines_data();
    void readLines();
    void encodings_data();
    void encodings();
    void sameTablesInBothEncodings();
    void tablesJudgedByTheirItems_data();
    void tablesJudgedByTheirItems();
    void utf8AcrossChunks();
    void fileGrowingWhileRead();
    void status_data();
    void status();

private:
    // Lives as long as the test object, so files stay from one test to the next. The status test
    // needs a name that is not there: a test that wrote Symbols.ini here would break its row for a
    // missing file.
    QTemporaryDir m_dir;
};

void TestSymbolsFile::splitter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("one item per line")
        << QStringLiteral("LNG A\r\nTrs=с\r\n") << QStringList{u"LNG A"_s, u"Trs=с"_s};
    QTest::newRow("several items on a line")
        << QStringLiteral("Tr<<=«,Tr>>=»,x") << QStringList{u"Tr<<=«"_s, u"Tr>>=»"_s, u"x"_s};
    QTest::newRow("quoted item keeps its commas")
        << QStringLiteral("\"Tr,=;\",Tra=b") << QStringList{u"Tr,=;"_s, u"Tra=b"_s};
    QTest::newRow("spaces in front skipped")
        << QStringLiteral("   LNG A,  Trs=с") << QStringList{u"LNG A"_s, u"Trs=с"_s};
    QTest::newRow("tabs in front skipped") << QStringLiteral("\t \tTrs=с") << QStringList{u"Trs=с"_s};
    // Both kinds of blank count as trailing: a space and a tab stand before the comma after LNG A.
    QTest::newRow("trailing spaces of an unquoted item dropped")
        << QStringLiteral("Trs=с  \r\nLNG A \t,Trb=б ") << QStringList{u"Trs=с"_s, u"LNG A"_s, u"Trb=б"_s};
    QTest::newRow("inner spaces kept") << QStringLiteral("Tr a = b") << QStringList{u"Tr a = b"_s};
    QTest::newRow("quoted item keeps trailing spaces")
        << QStringLiteral("\"Trx= \"") << QStringList{u"Trx= "_s};
    QTest::newRow("quoted item keeps leading spaces")
        << QStringLiteral("\"  Trx=y\"") << QStringList{u"  Trx=y"_s};
    QTest::newRow("lone LF ends a line")
        << QStringLiteral("Tra=b\nTrc=d\n") << QStringList{u"Tra=b"_s, u"Trc=d"_s};
    QTest::newRow("lone CR ends a line")
        << QStringLiteral("Tra=b\rTrc=d\r") << QStringList{u"Tra=b"_s, u"Trc=d"_s};
    // The quote also shows that the LF is used up with the CR. Left over, it would be the first
    // character of the next item, and the quote after it would be an ordinary character inside
    // that item.
    QTest::newRow("CR LF is one line end")
        << QStringLiteral("Tra=b\r\n\"Trc=d") << QStringList{u"Tra=b"_s, u"Trc=d"_s};
    QTest::newRow("LF CR is two line ends") << QStringLiteral("a\n\rb") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("blank lines give nothing")
        << QStringLiteral("\r\n\r\n  \r\nx\r\n\r\n") << QStringList{u"x"_s};
    QTest::newRow("empty items between commas give nothing")
        << QStringLiteral(",,a,,b,") << QStringList{u"a"_s, u"b"_s};
    // After a closing quote, everything up to the next comma or line end is lost: tail and junk
    // vanish, while Trc=d and Trg=h begin afresh.
    QTest::newRow("text after a closing quote dropped")
        << QStringLiteral("\"Tra=b\" tail,Trc=d\r\n\"Tre=f\"junk\r\nTrg=h")
        << QStringList{u"Tra=b"_s, u"Trc=d"_s, u"Tre=f"_s, u"Trg=h"_s};
    // A quote opens a quoted item only as the item's first character. Here the commas still
    // divide, and the quotes stay in the items.
    QTest::newRow("quote inside an unquoted item is a character")
        << QStringLiteral("Tr\"=«,Tra\"b=c\"d") << QStringList{u"Tr\"=«"_s, u"Tra\"b=c\"d"_s};
    // Until the line end the open quote still protects the comma, so "Tra=b, c" is one item. The
    // line end closes it, and LNG B starts unquoted.
    QTest::newRow("unclosed quote ends at the line end")
        << QStringLiteral("\"Tra=b, c\r\nLNG B\r\nTrx=y")
        << QStringList{u"Tra=b, c"_s, u"LNG B"_s, u"Trx=y"_s};
    QTest::newRow("unclosed quote at the end of the text")
        << QStringLiteral("\"Tra=b") << QStringList{u"Tra=b"_s};
    QTest::newRow("empty quoted item gives nothing") << QStringLiteral("\"\",a") << QStringList{u"a"_s};
    // An unquoted comma divides a header like anything else: the name stops at the comma, and the
    // rest becomes an item of its own.
    QTest::newRow("header with a comma in its name")
        << QStringLiteral("LNG Знаки, прочие") << QStringList{u"LNG Знаки"_s, u"прочие"_s};
}

void TestSymbolsFile::splitter() {
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(split(text), items);
}

void TestSymbolsFile::splitterPieces_data() {
    QTest::addColumn<qsizetype>("pieceLength");
    QTest::newRow("one character at a time") << qsizetype(1);
    QTest::newRow("two at a time") << qsizetype(2);
    QTest::newRow("three at a time") << qsizetype(3);
}

void TestSymbolsFile::splitterPieces() {
    QFETCH(qsizetype, pieceLength);
    // The first CR is character 5 and its LF character 6, counted from zero. As 6 divides by 1, 2
    // and 3, each piece length puts that CR LF into two feeds, so the splitter must remember the
    // CR between calls.
    const QString text = QStringLiteral("LNG A\r\n\"Tr,=b\" x,Trc=d  \r\rTre=f\n\r\n\"open\r\n  Trg=h\t");
    // Only the agreement of the two ways is checked here; what the items should be is fixed by the
    // rows of splitter().
    QCOMPARE(splitInPieces(text, pieceLength), split(text));
}

// The described form is H: with the table's name for a header, P: with source and target divided
// by a bar for a pair, and O for an item that is neither.
void TestSymbolsFile::classify_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("described");

    QTest::newRow("header") << QStringLiteral("LNG Украинский") << QStringLiteral("H:Украинский");
    QTest::newRow("LNG alone has the empty name") << QStringLiteral("LNG") << QStringLiteral("H:");
    // The header takes four characters off the front, LNG and one more, so nothing is left of LNGx
    // for the name.
    QTest::newRow("four characters have the empty name") << QStringLiteral("LNGx") << QStringLiteral("H:");
    QTest::newRow("fourth character skipped whatever it is")
        << QStringLiteral("LNG_Знаки") << QStringLiteral("H:Знаки");
    QTest::newRow("two spaces: name begins with a space")
        << QStringLiteral("LNG  A") << QStringLiteral("H: A");
    QTest::newRow("small lng is no header") << QStringLiteral("lng A") << QStringLiteral("O");
    QTest::newRow("pair") << QStringLiteral("Trje=є") << QStringLiteral("P:je|є");
    // The source ends at the first equals sign, giving the source :- and the target =тире, whose
    // own equals sign is kept.
    QTest::newRow("only the first = divides") << QStringLiteral("Tr:-==тире") << QStringLiteral("P::-|=тире");
    QTest::newRow("empty source") << QStringLiteral("Tr=x") << QStringLiteral("P:|x");
    QTest::newRow("empty target") << QStringLiteral("Trx=") << QStringLiteral("P:x|");
    QTest::newRow("spaces around = belong to both") << QStringLiteral("Tra = b") << QStringLiteral("P:a | b");
    QTest::newRow("a word beginning with Tr is a pair")
        << QStringLiteral("Travel=far") << QStringLiteral("P:avel|far");
    QTest::newRow("small tr is no pair") << QStringLiteral("trx=y") << QStringLiteral("O");
    QTest::newRow("pair without = is passed over") << QStringLiteral("Trabc") << QStringLiteral("O");
    QTest::newRow("Tr alone is passed over") << QStringLiteral("Tr") << QStringLiteral("O");
    QTest::newRow("comment") << QStringLiteral("Замечания к таблице") << QStringLiteral("O");
}

void TestSymbolsFile::classify() {
    QFETCH(QString, item);
    QFETCH(QString, described);
    QCOMPARE(describe(tables::classifySymbolsItem(item)), described);
}

// The expected lists hold headers and pairs only: an item classed O, such as Trnothing, leaves no
// entry.
void TestSymbolsFile::readLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("the two tables of the format's example")
        << formatExampleLines()
        << QStringList{u"H:Украинский"_s, u"P:je|є"_s, u"P:ji|ї"_s, u"P:i|і"_s,     u"H:Знаки"_s,
                       u"P:(c)|©"_s,      u"P:<<|«"_s, u"P:>>|»"_s, u"P::-|=тире"_s};
    // A pair is reported even with no table open, so whoever receives the items has to expect
    // pairs before any header.
    QTest::newRow("pair before the first header is passed on as it is")
        << QStringList{u"Tra=b"_s, u"LNG A"_s, u"Trc=d"_s} << QStringList{u"P:a|b"_s, u"H:A"_s, u"P:c|d"_s};
    QTest::newRow("pair without = neither stops nor fails the reading")
        << QStringList{u"LNG A"_s, u"Trnothing"_s, u"Trc=d"_s, u"LNG B"_s}
        << QStringList{u"H:A"_s, u"P:c|d"_s, u"H:B"_s};
    // The quotes keep the line in one item, Tr,=, and the classing then finds a comma on each side
    // of the equals sign.
    QTest::newRow("quoted pair with a comma in source and target")
        << QStringList{u"LNG A"_s, u"\"Tr,=,\""_s} << QStringList{u"H:A"_s, u"P:,|,"_s};
    QTest::newRow("leading spaces before LNG and Tr")
        << QStringList{u"   LNG A"_s, u"  Tra=b"_s} << QStringList{u"H:A"_s, u"P:a|b"_s};
    QTest::newRow("empty file") << QStringList{} << QStringList{};
}

void TestSymbolsFile::readLines() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, items);
    const QString file = m_dir.filePath(QStringLiteral("lines.ini"));
    // An empty list is written as a file of no bytes at all, without going through cp1251Lines().
    QVERIFY(writeBytes(file, lines.isEmpty() ? QByteArray() : cp1251Lines(lines)));
    // Starts at the opposite of what is expected, so the test fails if the reading leaves the
    // status unset.
    SymbolsReadStatus status = SymbolsReadStatus::Failed;
    QCOMPARE(readDescribed(file, &status), items);
    QCOMPARE(status, SymbolsReadStatus::Ok);
}

void TestSymbolsFile::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");

    const QString ukr = QStringLiteral("LNG Украинский\r\nTrje=є\r\n");
    QTest::newRow("UTF-8 without a mark") << ukr.toUtf8() << QStringList{u"H:Украинский"_s, u"P:je|є"_s};
    QTest::newRow("UTF-8 with a byte-order mark")
        << (QByteArray("\xEF\xBB\xBF") + ukr.toUtf8()) << QStringList{u"H:Украинский"_s, u"P:je|є"_s};
    // If the mark stayed in the text, the item would not begin with LNG and would no longer be a
    // header.
    QTest::newRow("mark on an ASCII file is not part of the first item")
        << QByteArray("\xEF\xBB\xBFLNG A\r\n") << QStringList{u"H:A"_s};
    QTest::newRow("Windows-1251") << text::encodeWindows1251(QStringLiteral("LNG Знаки\r\nTrsh=ш\r\n"))
                                  << QStringList{u"H:Знаки"_s, u"P:sh|ш"_s};
    // "Tr\xD0=\xE0": D0 is a UTF-8 lead byte, but E0 does not continue it.
    QTest::newRow("invalid UTF-8 reads as Windows-1251")
        << QByteArray("LNG A\r\nTr\xD0=\xE0\r\n") << QStringList{u"H:A"_s, u"P:Р|а"_s};
    // D0 B6 is a whole letter, ж. The lone D0 at the end is only the start of one; it does not
    // turn the file into Windows-1251, but is itself read as that encoding's Р.
    QTest::newRow("UTF-8 cut off at the end stays UTF-8")
        << QByteArray("LNG A\r\nTr\xD0\xB6=\xD0") << QStringList{u"H:A"_s, u"P:ж|Р"_s};
    // Windows-1251 bytes that are valid UTF-8 for a rare letter ("LNG Ѹ").
    QTest::newRow("Windows-1251 LNG Сё")
        << QByteArray("LNG \xD1\xB8\r\nTra=b\r\n") << QStringList{u"H:Сё"_s, u"P:a|b"_s};
    // The 8-bit encodings carry no mark, so the reader has only the letters to go by; this text
    // gives it whole Russian words.
    const QString russian = QStringLiteral("LNG Русская таблица для старых писем\r\nTrshch=щ\r\nTrzh=ж\r\n");
    const QStringList russianItems{u"H:Русская таблица для старых писем"_s, u"P:shch|щ"_s, u"P:zh|ж"_s};
    for (const char* codec : {"KOI8-R", "IBM866", "ISO-8859-5"}) {
        QStringEncoder encoder(codec);
        QTest::addRow("%s", codec) << QByteArray(encoder.encode(russian)) << russianItems;
    }
}

void TestSymbolsFile::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    const QString file = m_dir.filePath(QStringLiteral("enc.ini"));
    QVERIFY(writeBytes(file, bytes));
    QCOMPARE(readDescribed(file), items);

    // The streaming reader decides as decodeText does for the whole file.
    QStringList whole;
    // Items classed Other are left out here because the expected lists, made for readDescribed(),
    // do not hold them.
    tables::SymbolsItemSplitter splitter([&whole](const QString& item) {
        const auto c = tables::classifySymbolsItem(item);
        if (c.kind != SymbolsItemKind::Other)
            whole.append(describe(c));
    });
    splitter.feed(text::decodeText(bytes));
    splitter.finish();
    QCOMPARE(whole, items);
}

// The appending is done inside the reader's own callback, so the file grows between items without
// a second thread.
void TestSymbolsFile::fileGrowingWhileRead() {
    // Something appends to the file while it is read: only what it held when opened is read.
    const QString file = m_dir.filePath(QStringLiteral("growing.ini"));
    QStringList lines{u"LNG A"_s};
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("Trx%1=y").arg(i);
    QVERIFY(writeBytes(file, cp1251Lines(lines)));
    QFile writer(file);
    QVERIFY(writer.open(QIODevice::Append));
    // Ten bytes repeated 8,192 times make 81,920 bytes for each append, and the 400 appends
    // allowed below come to about 32 MB.
    const QByteArray more = QByteArray("Trmore=z\r\n").repeated(8192);
    int items = 0;
    int appended = 0;
    const SymbolsReadStatus status = tables::readSymbolsFile(file, [&](const tables::SymbolsItem&) {
        ++items;
        // Far more than the reader could ever reach if it followed the file's growth; bounded so
        // the test ends even when it does.
        if (appended < 400) {
            ++appended;
            writer.write(more);
            // QFile buffers what is written; without the flush the new bytes might not be in the
            // file while the reader is still at work.
            writer.flush();
        }
    });
    QCOMPARE(status, SymbolsReadStatus::Ok);
    // One header and 2,000 pairs make 2,001 items. A single Trmore pair read from the appended
    // bytes would raise the count.
    QCOMPARE(items, lines.size());
    // Guards against passing for nothing: the file must really have grown during the reading.
    QVERIFY(appended > 0);
}

void TestSymbolsFile::sameTablesInBothEncodings() {
    // The item "Tr(c)=©,Tr<<=«" is one line with two pairs, so six lines give the seven items
    // expected below: two headers and five pairs.
    const QStringList lines{u"LNG Украинский"_s, u"Trje=є"_s,         u"Trji=ї"_s,
                            u"LNG Знаки"_s,      u"Tr(c)=©,Tr<<=«"_s, u"Trщ=shch"_s};
    const QString utf8 = m_dir.filePath(QStringLiteral("utf8.ini"));
    const QString cp1251 = m_dir.filePath(QStringLiteral("cp1251.ini"));
    // A precondition of the comparison: a character that Windows-1251 lacks could not come back
    // the same from the second file.
    QVERIFY(text::fitsWindows1251(lines.join(QString())));
    QVERIFY(writeBytes(utf8, utf8Lines(lines)));
    QVERIFY(writeBytes(cp1251, cp1251Lines(lines)));
    const QStringList fromUtf8 = readDescribed(utf8);
    QCOMPARE(fromUtf8.size(), 7);
    QCOMPARE(readDescribed(cp1251), fromUtf8);
    for (const QString& entry : {u"Знаки"_s, u"Украинский <-"_s}) {
        const engine::AdditionalTable a = tables::loadAdditionalTable(utf8, entry);
        const engine::AdditionalTable b = tables::loadAdditionalTable(cp1251, entry);
        // Keeps two empty tables from passing as equal. The smaller of the two tables has two
        // pairs, the other three.
        QVERIFY(a.count >= 2);
        QCOMPARE(b.keys, a.keys);
        QCOMPARE(b.values, a.values);
    }
}

void TestSymbolsFile::tablesJudgedByTheirItems_data() {
    // The markers Tr and LNG are Latin letters glued to every key and name: the encoding is
    // judged without them. Each table of the shipped file alone, and all of it, in each 8-bit
    // encoding (lines with a character the encoding lacks left out) reads as in UTF-8.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("codec");
    QFile shipped(QStringLiteral(TAVROLIN_SYMBOLS_INI));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // Relies on CR LF line ends in the shipped file. With other ends the text would stay in one
    // piece and the count of tables below would fail.
    const QStringList lines = QString::fromUtf8(shipped.readAll()).split(u"\r\n"_s);
    // Begins with one empty list, so that lines before the first header have a place to go and
    // back() is valid from the start.
    QList<QStringList> tables{{}};
    for (const QString& line : lines) {
        if (line.startsWith(u"LNG "_s) && !tables.back().isEmpty())
            tables.append(QStringList());
        tables.back().append(line);
    }
    QCOMPARE(tables.size(), 7); // the comments before the first table, and six tables
    // The comments alone make no table to test, so their place at index 0 is used for the whole
    // file. This must come after the loop that cuts the file up, and the row names below depend on
    // it.
    tables.front() = lines;
    // Small tables, down to one pair.
    const QString small[] = {
        u"LNG Три\r\nTrа=a\r\nTrб=b\r\nTrв=v\r\n"_s,
        u"LNG Три\r\nTrш=sh\r\nTrщ=shch\r\nTrж=zh\r\n"_s,
        u"LNG Три\r\nTrя=ja\r\nTrю=ju\r\nTrё=jo\r\n"_s,
        u"LNG Буквы\r\nTrц=c\r\n"_s,
        u"LNG Щётка\r\nTrщ=shch\r\n"_s,
        u"LNG Жук\r\nTrzh=ж\r\n"_s,
    };
    // Six encodings by six small tables give 36 rows. The second loop adds eight rows for each of
    // its five encodings: one table with capitals, the whole file and the six shipped tables.
    for (const char* codec : {"windows-1251", "KOI8-R", "KOI8-U", "IBM866", "ISO-8859-5", "x-mac-cyrillic"})
        for (const QString& table : small)
            QTest::addRow("%s in %s", qPrintable(table.split(u"\r\n"_s).mid(0, 2).join(u", "_s)), codec)
                << table << QByteArray(codec);
    for (const char* codec : {"windows-1251", "KOI8-R", "IBM866", "ISO-8859-5", "x-mac-cyrillic"}) {
        QTest::addRow("LNG Латиница in %s", codec)
            << u"LNG Латиница\r\nTrа=a\r\nTrб=b\r\nTrА=A\r\nTrБ=B\r\nTrВ=V\r\nTrЖ=Zh\r\n"_s
            << QByteArray(codec);
        for (qsizetype t = 0; t < tables.size(); ++t) {
            QStringList fitting;
            for (const QString& line : tables[t]) {
                // A new encoder for each line, because hasError() stays true once a character has
                // failed, and one bad line would then drop all that follow. The result is turned
                // into a QByteArray because encode() does its work only on that conversion;
                // hasError() asked earlier would have nothing to report.
                QStringEncoder encoder(codec);
                (void)QByteArray(encoder.encode(line));
                if (!encoder.hasError())
                    fitting.append(line);
            }
            const QString name = t == 0 ? u"the shipped file"_s : tables[t].front();
            QTest::addRow("%s in %s", qPrintable(name), codec)
                << fitting.join(u"\r\n"_s) << QByteArray(codec);
        }
    }
}

void TestSymbolsFile::tablesJudgedByTheirItems() {
    QFETCH(QString, text);
    QFETCH(QByteArray, codec);
    const QString utf8 = m_dir.filePath(QStringLiteral("utf8.ini"));
    const QString other = m_dir.filePath(QStringLiteral("other.ini"));
    QStringEncoder encoder(codec.constData());
    QVERIFY(writeBytes(utf8, text.toUtf8()));
    QVERIFY(writeBytes(other, encoder.encode(text)));
    const QStringList items = readDescribed(utf8);
    // At least a header and one pair, so that two nearly empty readings do not count as agreement.
    QVERIFY(items.size() >= 2);
    // Mac Cyrillic differs from Windows-1251 only in capitals and signs: a table of signs with
    // four capitals is too little to tell them apart.
    if (codec == "x-mac-cyrillic" && text.startsWith(u"LNG Знаки"_s))
        QEXPECT_FAIL("", "read as Windows-1251", Continue);
    // The expected failure set above applies to this comparison only. Should that table one day
    // read correctly, QtTest reports an unexpected pass, which also fails the test.
    QCOMPARE(readDescribed(other), items);
}

void TestSymbolsFile::utf8AcrossChunks() {
    // Lines of varying byte lengths put two-byte letters across every kind of chunk boundary.
    QString text = QStringLiteral("LNG Кириллица\r\n");
    // A line takes 9 to 23 bytes: 7 fixed ones, two for each of one to seven ж, and up to two for
    // the letters a. Odd and even lengths mix, so the two-byte letters do not keep to one
    // alignment. The whole comes to about 640,000 bytes.
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("Tr") + QString(i % 7 + 1, u'ж') + QStringLiteral("=ё") +
                QString(i % 3, u'a') + QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    // Makes sure the text is longer than 196,608 bytes, so that reading by 64 KiB would cross at
    // least three boundaries.
    QVERIFY(bytes.size() > 3 * 64 * 1024);
    const QString file = m_dir.filePath(QStringLiteral("long.ini"));
    QVERIFY(writeBytes(file, bytes));

    const QStringList items = readDescribed(file);
    QCOMPARE(items.size(), 40001);
    QCOMPARE(items.first(), QStringLiteral("H:Кириллица"));
    for (int i = 0; i < 40000; ++i) {
        // Built by the same rule as the line itself: pair 8 has 8 % 7 + 1 = 2 letters ж and 8 % 3
        // = 2 letters a, which gives P:жж|ёaa.
        const QString expected =
            QStringLiteral("P:") + QString(i % 7 + 1, u'ж') + QStringLiteral("|ё") + QString(i % 3, u'a');
        // Item 0 is the header, so pair i stands at i + 1. The message names the pair, which tells
        // where in the file the reading went wrong.
        if (items.at(i + 1) != expected)
            QFAIL(qPrintable(QStringLiteral("pair %1 read as %2").arg(i).arg(items.at(i + 1))));
    }
}

// Missing is kept for a file absent from a folder that exists. When the folder itself is absent,
// or a regular file stands in its place, the status is Failed.
void TestSymbolsFile::status_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<SymbolsReadStatus>("expected");
    QTest::newRow("file there") << QStringLiteral("there.ini") << SymbolsReadStatus::Ok;
    QTest::newRow("file missing") << QStringLiteral("Symbols.ini") << SymbolsReadStatus::Missing;
    QTest::newRow("path is a folder") << QStringLiteral("folder") << SymbolsReadStatus::Failed;
    QTest::newRow("folder missing") << QStringLiteral("nowhere/Symbols.ini") << SymbolsReadStatus::Failed;
    QTest::newRow("folder is a regular file")
        << QStringLiteral("there.ini/Symbols.ini") << SymbolsReadStatus::Failed;
}

void TestSymbolsFile::status() {
    QFETCH(QString, relativePath);
    QFETCH(SymbolsReadStatus, expected);
    // Runs again for each row; mkpath() also returns true for a folder that is already there.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("there.ini")), "LNG A\r\n"));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
    // Starts at Ok, so the rows that expect Missing or Failed pass only if the reading sets the
    // status.
    SymbolsReadStatus status = SymbolsReadStatus::Ok;
    readDescribed(m_dir.filePath(relativePath), &status);
    QCOMPARE(status, expected);
}

// Makes a main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSymbolsFile)
#include "tst_symbolsfile.moc"
