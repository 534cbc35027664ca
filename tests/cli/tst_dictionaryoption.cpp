#include "ConvertInProcess.h"
#include "TempSettings.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using convertinprocess::convert;
using convertinprocess::Outcome;
using testfiles::readFile;
using testfiles::writeFile;

const QByteArray Passport = "Standartnye pravila poiska pozvoliaiut iskat po nazvaniiu stranitsy.\n";
const QByteArray PassportRussian = "Стандартные правила поиска позволяют искать по названию страницы.\n";

} // namespace

class TestDictionaryOption : public QObject {
    Q_OBJECT
private slots:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() {
        m_settings.reset();
        qunsetenv("DICPATH");
    }

    void readsWordsFromEveryKindOfInput_data();
    void readsWordsFromEveryKindOfInput();
    void writesTheDictionaryLineToTheReport();
    void refusesWhatItCannotDo_data();
    void refusesWhatItCannotDo();
    void isInTheHelp();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void TestDictionaryOption::readsWordsFromEveryKindOfInput_data() {
    QTest::addColumn<QString>("input"); // "-" standard input, else a file of that name
    QTest::addColumn<int>("copies");
    QTest::newRow("standard input") << "-" << 1;
    QTest::newRow("a small file, streamed") << "letter" << 1;
    // Longer than the bytes the encoding is decided on: the workers read it in slices themselves.
    QTest::newRow("a large file, on the workers") << "letter" << 4000;
    QTest::newRow("a .txt file, read whole") << "letter.txt" << 1;
}

void TestDictionaryOption::readsWordsFromEveryKindOfInput() {
    QFETCH(QString, input);
    QFETCH(int, copies);
    QTemporaryDir dir;
    const QByteArray latin = Passport.repeated(copies);
    QString path = input;
    if (input != u"-") {
        path = dir.filePath(input);
        QVERIFY(writeFile(path, latin));
    }
    const Outcome o =
        convert({QStringLiteral("-t"), QStringLiteral("-D"), path}, input == u"-" ? latin : QByteArray());
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, PassportRussian.repeated(copies));
    // Without the option, as before.
    const Outcome table = convert({QStringLiteral("-t"), path}, input == u"-" ? latin : QByteArray());
    QVERIFY(table.out.startsWith("Стандартные правила поиска позволиаиут искат"));
}

void TestDictionaryOption::writesTheDictionaryLineToTheReport() {
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report"));
    const Outcome o = convert(
        {QStringLiteral("-t"), QStringLiteral("--dictionary"), QStringLiteral("-r"), report}, "eto\n");
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, QByteArray("это\n"));
    const QString log = QString::fromUtf8(readFile(report));
    QVERIFY2(log.contains(QStringLiteral("o = о      -  OK\r\nСловарь: ето -> это\r\n")), qPrintable(log));
}

void TestDictionaryOption::refusesWhatItCannotDo_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("noDictionary");
    QTest::addColumn<QString>("says");
    QTest::newRow("Cyrillic to Latin")
        << QStringList{QStringLiteral("-D"), QStringLiteral("-d"), QStringLiteral("rl")} << false
        << "--dictionary reads Latin words: it needs -d lr";
    QTest::newRow("no dictionary installed") << QStringList{QStringLiteral("-D")} << true
                                             << "--dictionary needs the Russian hunspell dictionary ru_RU";
}

void TestDictionaryOption::refusesWhatItCannotDo() {
    QFETCH(QStringList, args);
    QFETCH(bool, noDictionary);
    QFETCH(QString, says);
    QTemporaryDir empty;
    if (noDictionary)
        qputenv("DICPATH", QFile::encodeName(empty.path()));
    const Outcome o = convert(args, "eto\n");
    QCOMPARE(o.status, 2);
    QVERIFY(o.out.isEmpty());
    QVERIFY2(QString::fromUtf8(o.err).startsWith(QStringLiteral("tavrolin-convert: ") + says),
             o.err.constData());
}

void TestDictionaryOption::isInTheHelp() {
    const Outcome o = convert({QStringLiteral("--help")});
    QCOMPARE(o.status, 0);
    QVERIFY(o.out.contains("-D, --dictionary"));
}

QTEST_GUILESS_MAIN(TestDictionaryOption)
#include "tst_dictionaryoption.moc"
