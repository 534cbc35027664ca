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

QTEST_GUILESS_MAIN(TestEncodingPaths)
#include "tst_encodingpaths.moc"
