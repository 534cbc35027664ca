// One reading of the same bytes on every path: the whole-file reader as Open uses it, and the
// real console program by name (".txt" and another name), with standard input a file, and over a
// stream that is no file. Each fixture's text is what its file holds; the console program prints
// it unchanged through a table file with one empty table.
#include "ConvertInProcess.h"
#include "ConvertProcess.h"
#include "EncodingFixtures.h"
#include "TempSettings.h"
#include "TestFiles.h"

#include "files/TextDocuments.h"
#include "text/LineEnds.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testfiles::writeFile;

/// Where the first difference is, for a failure's message.
QByteArray firstDifference(const QString& path, const QByteArray& got, const QByteArray& want) {
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return path.toUtf8() + " differs at byte " + QByteArray::number(at) + " of " +
           QByteArray::number(want.size()) + ": got \"" + got.mid(std::max<qsizetype>(at - 8, 0), 24) +
           "\", want \"" + want.mid(std::max<qsizetype>(at - 8, 0), 24) + "\"";
}

} // namespace

class TestEncodingPaths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_table = m_dir.filePath(QStringLiteral("Same.ini"));
        QVERIFY(writeFile(m_table, "LNG Same\r\n"));
    }
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void everyPathReadsWhatTheFileHolds_data();
    void everyPathReadsWhatTheFileHolds();
    void smallTablesFileInEveryEncoding_data();
    void smallTablesFileInEveryEncoding();

private:
    QTemporaryDir m_dir;
    QString m_table;
    std::unique_ptr<TempSettings> m_settings;
};

void TestEncodingPaths::everyPathReadsWhatTheFileHolds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    for (const encodingfixtures::Fixture& f : encodingfixtures::fixtures(true))
        QTest::newRow(qPrintable(f.name)) << f.bytes << f.text;
}

void TestEncodingPaths::everyPathReadsWhatTheFileHolds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QByteArray want = text.toUtf8();

    // Open.
    const QString other = m_dir.filePath(QStringLiteral("in.lat"));
    const QString txt = m_dir.filePath(QStringLiteral("in.txt"));
    QVERIFY(writeFile(other, bytes));
    QVERIFY(writeFile(txt, bytes));
    const files::FileResult<files::Document> opened = files::readDocument(other);
    QVERIFY(opened.has_value());
    QVERIFY2(opened->source == text::withCrLfLineBreaks(text),
             firstDifference(u"Open"_s, opened->source.toUtf8(), text::withCrLfLineBreaks(text).toUtf8())
                 .constData());
    const files::FileResult<files::Document> openedTxt = files::readDocument(txt);
    QVERIFY(openedTxt.has_value());
    QVERIFY(openedTxt->source == opened->source);

    // The console program.
    const QStringList same{QStringLiteral("-s"), m_table, QStringLiteral("-d"), QStringLiteral("Same")};
    for (const QString& name : {other, txt}) {
        const convertprocess::Result r =
            convertprocess::run(convertprocess::withInput(same + QStringList{name}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out == want, firstDifference(name, r.out, want).constData());
    }
    convertprocess::Run fromFile = convertprocess::withInput(same);
    fromFile.inputFile = other;
    const convertprocess::Result r = convertprocess::run(fromFile);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out == want, firstDifference(u"standard input"_s, r.out, want).constData());
    const convertinprocess::Outcome stream = convertinprocess::convert(same, bytes);
    QCOMPARE(stream.status, 0);
    QVERIFY2(stream.out == want, firstDifference(u"a stream"_s, stream.out, want).constData());
}

void TestEncodingPaths::smallTablesFileInEveryEncoding_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    const struct {
        QString table, input, result;
    } tables[] = {
        {u"LNG Три\r\nTrа=a\r\nTrб=b\r\nTrв=v\r\n"_s, u"баба в"_s, u"baba v"_s},
        {u"LNG Шипящие\r\nTrш=sh\r\nTrщ=shch\r\nTrж=zh\r\n"_s, u"щи, жаба"_s, u"shchи, zhаба"_s},
        {u"LNG Буквы\r\nTrц=c\r\n"_s, u"ццц"_s, u"ccc"_s},
        {u"LNG Жук\r\nTrzh=ж\r\n"_s, u"zhuk"_s, u"жuk"_s},
    };
    for (const char* codec :
         {"UTF-8", "UTF-16LE", "windows-1251", "KOI8-R", "KOI8-U", "IBM866", "ISO-8859-5", "x-mac-cyrillic"})
        for (const auto& t : tables)
            QTest::addRow("%s in %s", qPrintable(t.table.section(u"\r\n"_s, 0, 0)), codec)
                << t.table << QByteArray(codec) << t.input << t.result;
}

void TestEncodingPaths::smallTablesFileInEveryEncoding() {
    // A tables file of a few pairs, down to one: its name is listed as written, and its pairs
    // apply, in whatever encoding it was saved.
    QFETCH(QString, table);
    QFETCH(QByteArray, codec);
    QFETCH(QString, input);
    QFETCH(QString, result);
    const QString path = m_dir.filePath(QStringLiteral("Small.ini"));
    QStringEncoder encoder(codec.constData(), QStringEncoder::Flag::WriteBom);
    QVERIFY(writeFile(path, encoder.encode(table)));
    const QString name = table.section(u"\r\n"_s, 0, 0).sliced(4);
    const convertprocess::Result listed = convertprocess::run(
        convertprocess::withInput({QStringLiteral("-s"), path, QStringLiteral("--list-directions")}));
    QCOMPARE(listed.exitCode, 0);
    // Each line: its number, the direction, the direction in Latin letters.
    bool found = false;
    for (const QByteArray& line : listed.out.split('\n'))
        found = found || line.split('\t').value(1) == name.toUtf8();
    QVERIFY2(found, listed.out.constData());
    const convertprocess::Result converted = convertprocess::run(
        convertprocess::withInput({QStringLiteral("-s"), path, QStringLiteral("-d"), name}, input.toUtf8()));
    QCOMPARE(converted.exitCode, 0);
    QCOMPARE(QString::fromUtf8(converted.out), result);
}

QTEST_GUILESS_MAIN(TestEncodingPaths)
#include "tst_encodingpaths.moc"
