#include "DocumentFiles.h"
#include "TestFiles.h"
#include "files/TextDocuments.h"
#include "files/TranslationText.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using testfiles::openDocument;
using testfiles::saveDocument;
using OpenResult = testfiles::Opened;

namespace {

const QByteArray head1251 = "\xC8\xF1\xF5\xEE\xE4\xED\xFB\xE9 \xF2\xE5\xEA\xF1\xF2:"; // Исходный текст:
const QByteArray result1251 = "\xCF\xE5\xF0\xE5\xE2\xEE\xE4:";                        // Перевод:

QString sample() {
    return QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n");
}

QByteArray cp1251(const QString& text) {
    QStringEncoder e("windows-1251");
    return e.encode(text);
}

using testfiles::readFile;
using testfiles::writeFile;

} // namespace

class TestTextFiles : public QObject {
    Q_OBJECT
private slots:
    void layoutBytes_data();
    void layoutBytes();
    void roundTrip_data();
    void roundTrip();
    void lineEndsChangedByAnEditor_data();
    void lineEndsChangedByAnEditor();
    void encodingsOpenTheSame_data();
    void encodingsOpenTheSame();
    void otherTextFiles_data();
    void otherTextFiles();
    void extensionRule_data();
    void extensionRule();
    void rtfSaveAndOpen();
    void defaultExtension_data();
    void defaultExtension();
    void filters();
    void saveReplacesTheOldFile();
    void saveFailures_data();
    void saveFailures();
    void saveIntoReadOnlyFolder();
    void failedWriteKeepsTheOldFile();
    void openRefusals_data();
    void openRefusals();
    void openRefusesTooLargeFile();
};

void TestTextFiles::layoutBytes_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("initial sample, empty result")
        << sample() << QString()
        << head1251 + "\r\n\r\nS`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n\r\n\r\n" +
               result1251 + "\r\n\r\n\r\n";
    QTest::newRow("result with line breaks")
        << QStringLiteral("a") << QStringLiteral("а\r\n\r\nb")
        << head1251 + "\r\n\r\na\r\n\r\n" + result1251 + "\r\n\r\n" + QByteArray("\xE0\r\n\r\nb\r\n");
    QTest::newRow("cyrillic result") << QStringLiteral("Sjesh'") << QStringLiteral("Съешь")
                                     << head1251 + "\r\n\r\nSjesh'\r\n\r\n" + result1251 +
                                            "\r\n\r\n\xD1\xFA\xE5\xF8\xFC\r\n";
    QTest::newRow("lone LF and CR written as CR LF")
        << QStringLiteral("a\nb\rc") << QStringLiteral("d\n")
        << head1251 + "\r\n\r\na\r\nb\r\nc\r\n\r\n" + result1251 + "\r\n\r\nd\r\n\r\n";
    QTest::newRow("outside Windows-1251: UTF-8 with a byte-order mark")
        << QStringLiteral("über") << QStringLiteral("ё")
        << QByteArray("\xEF\xBB\xBF") +
               QStringLiteral("Исходный текст:\r\n\r\nüber\r\n\r\nПеревод:\r\n\r\nё\r\n").toUtf8();
}

void TestTextFiles::layoutBytes() {
    QFETCH(QString, source);
    QFETCH(QString, result);
    QFETCH(QByteArray, bytes);
    QCOMPARE(files::translationTextBytes(source, result), bytes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tavrolin.txt"));
    QCOMPARE(saveDocument(path, 1, source, result), QString());
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(saveDocument(path, 3, source, result), QString());
    QCOMPARE(readFile(path), bytes);
}

void TestTextFiles::roundTrip_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");
    QTest::newRow("initial sample keeps its final line break") << sample() << QString();
    QTest::newRow("two lines stay two lines")
        << QStringLiteral("first\r\nsecond") << QStringLiteral("первая\r\nвторая");
    QTest::newRow("empty lines everywhere")
        << QStringLiteral("\r\n\r\na\r\n\r\n\r\nb\r\n\r\n") << QStringLiteral("\r\n");
    QTest::newRow("only line breaks") << QStringLiteral("\r\n") << QStringLiteral("\r\n\r\n");
    QTest::newRow("both empty") << QString() << QString();
    QTest::newRow("commas, quotes, leading spaces")
        << QStringLiteral("  \"a\", 'b',\tc ,") << QStringLiteral(" «ёж», \"x\"  ");
    QTest::newRow("outside Windows-1251")
        << QString::fromUcs4(U"über 漢字 \U0001F600\r\nñ") << QStringLiteral("½ ё");
    QTest::newRow("headings inside the source")
        << QStringLiteral("Исходный текст:\r\n\r\nx\r\n\r\nПеревод:\r\n\r\ny\r\n") << QStringLiteral("z");
    QTest::newRow("an opened RTF document as the source")
        << QStringLiteral("Исходный текст:\r\n") + sample() + QStringLiteral("\r\nПеревод:\r\n") << QString();
    QTest::newRow("headings as the whole texts")
        << QStringLiteral("Перевод:") << QStringLiteral("Исходный текст:");
    QTest::newRow("heading lines in the result")
        << QStringLiteral("a") << QStringLiteral("Перевод:\r\nИсходный текст:\r\nb");
    QTest::newRow("headings with spaces are text")
        << QStringLiteral(" Перевод: ") << QStringLiteral("Перевод: ");
    // Saved in Windows-1251, whose letter pairs read better as Mac Cyrillic: the file's own
    // heading says how it was saved.
    QTest::newRow("a source that reads as Mac Cyrillic")
        << QStringLiteral("aИсходный текст:Исходный текст:Исходный текст:aёИсходный текст:") << QString();
    QTest::newRow("one capital letter") << QStringLiteral("Ё") << QStringLiteral("Е");
}

void TestTextFiles::roundTrip() {
    QFETCH(QString, source);
    QFETCH(QString, result);
    QTemporaryDir dir;
    for (const char* name : {"Tavrolin.txt", "Tavrolin.TXT"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QCOMPARE(saveDocument(path, 1, source, result), QString());
        const OpenResult opened = openDocument(path);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QCOMPARE(opened.source, source);
        QVERIFY(opened.result.has_value());
        QCOMPARE(*opened.result, result);
    }
}

void TestTextFiles::lineEndsChangedByAnEditor_data() {
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("LF") << QStringLiteral("\n");
    QTest::newRow("CR") << QStringLiteral("\r");
    QTest::newRow("CR LF") << QStringLiteral("\r\n");
}

void TestTextFiles::lineEndsChangedByAnEditor() {
    QFETCH(QString, lineEnd);
    const QString source = QStringLiteral("line one\r\n\r\nline three\r\n");
    const QString result = QStringLiteral("строка\r\n\r\nещё");
    QString text = QString::fromLatin1(files::translationTextBytes(source, result));
    text.replace(QStringLiteral("\r\n"), lineEnd);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.txt"));
    QVERIFY(writeFile(path, text.toLatin1()));
    const OpenResult opened = openDocument(path);
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    QCOMPARE(opened.source, source);
    QCOMPARE(opened.result.value_or(QStringLiteral("<none>")), result);
}

void TestTextFiles::encodingsOpenTheSame_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");
    const QString layout =
        QStringLiteral("Исходный текст:\r\n\r\nSjesh'\r\n\r\nПеревод:\r\n\r\nСъешь ещё\r\n");
    QTest::newRow("our layout") << "a.txt" << layout << QStringLiteral("Sjesh'")
                                << QStringLiteral("Съешь ещё");
    QTest::newRow("any other file") << "a.dat" << QStringLiteral("Съешь\nещё")
                                    << QStringLiteral("Съешь\r\nещё") << QStringLiteral("<none>");
}

void TestTextFiles::encodingsOpenTheSame() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, source);
    QFETCH(QString, result);
    QStringEncoder utf16le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder utf16be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const QList<QPair<const char*, QByteArray>> files = {
        {"Windows-1251", cp1251(text)},
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16LE with BOM", utf16le.encode(text)},
        {"UTF-16BE with BOM", utf16be.encode(text)},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    for (const auto& [encoding, bytes] : files) {
        QVERIFY(writeFile(path, bytes));
        const OpenResult opened = openDocument(path);
        QVERIFY2(opened.ok(), encoding);
        QVERIFY2(opened.source == source, encoding);
        QVERIFY2(opened.result.value_or(QStringLiteral("<none>")) == result, encoding);
    }
}

void TestTextFiles::otherTextFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");
    QTest::newRow(".txt without headings keeps its lines, nothing in front")
        << "notes.txt" << QByteArray("one\ntwo\r\n\r\nthree\n")
        << QStringLiteral("one\r\ntwo\r\n\r\nthree\r\n") << QString();
    QTest::newRow(".txt without headings or final line end")
        << "notes.txt" << QByteArray("one\rtwo") << QStringLiteral("one\r\ntwo") << QString();
    QTest::newRow("empty .txt") << "empty.txt" << QByteArray() << QString() << QString();
    QTest::newRow("headings without the empty lines")
        << "short.txt" << head1251 + "\nline1\nline2\n" + result1251 + "\nr1\nr2\n"
        << QStringLiteral("line1\r\nline2") << QStringLiteral("r1\r\nr2");
    QTest::newRow("text before the first heading")
        << "intro.txt"
        << "intro\n" + head1251 + "\n\nS\n\n" + result1251 + "\n\nR\n"
        << QStringLiteral("intro\r\nS") << QStringLiteral("R");
    QTest::newRow("only the result heading") << "r.txt"
                                             << "a\n\n" + result1251 + "\n\nb\n"
                                             << QStringLiteral("a") << QStringLiteral("b");
    QTest::newRow("headings with spaces around are ordinary lines")
        << "spaces.txt"
        << " " + head1251 + "\n" + result1251 + " \n"
        << QStringLiteral(" Исходный текст:\r\nПеревод: \r\n") << QString();
    QTest::newRow("other file: text as it is, our layout not split")
        << "saved.bak" << files::translationTextBytes(u"a", u"b")
        << QStringLiteral("Исходный текст:\r\n\r\na\r\n\r\nПеревод:\r\n\r\nb\r\n")
        << QStringLiteral("<none>");
    QTest::newRow("other file with LF only")
        << "readme" << QByteArray("a\nb\n") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("<none>");
    // A letter from the 1990s, in KOI8-R: its own text, not mojibake.
    const QString letter = QStringLiteral("Привет! Пишу тебе из Москвы, у нас всё хорошо.\r\n");
    QStringEncoder koi8r("KOI8-R");
    QTest::newRow("other file in KOI8-R")
        << "letter.msg" << QByteArray(koi8r.encode(letter)) << letter << QStringLiteral("<none>");
    QStringEncoder utf16("UTF-16LE");
    QTest::newRow("other file in UTF-16 without a mark")
        << "letter.u16" << QByteArray(utf16.encode(letter)) << letter << QStringLiteral("<none>");
}

void TestTextFiles::otherTextFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, source);
    QFETCH(QString, result);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, bytes));
    const OpenResult opened = openDocument(path);
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    QCOMPARE(opened.source, source);
    QCOMPARE(opened.result.value_or(QStringLiteral("<none>")), result);
}

void TestTextFiles::extensionRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::newRow(".txt") << "a.txt"
                          << "text";
    QTest::newRow(".Txt") << "a.Txt"
                          << "text";
    QTest::newRow(".tXT") << "a.tXT"
                          << "text";
    QTest::newRow(".TXT") << "a.TXT"
                          << "text";
    QTest::newRow(".rtf") << "a.rtf"
                          << "rtf";
    QTest::newRow(".RTF") << "a.RTF"
                          << "rtf";
    QTest::newRow(".Rtf") << "a.Rtf"
                          << "rtf";
    QTest::newRow(".txt.bak") << "a.txt.bak"
                              << "other";
    QTest::newRow("no dot") << "atxt"
                            << "other";
    QTest::newRow(".text") << "a.text"
                           << "other";
}

void TestTextFiles::extensionRule() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString source = QStringLiteral("S\r\nline");
    const QString result = QStringLiteral("R");
    QCOMPARE(saveDocument(path, kind == u"rtf" ? 2 : 1, source, result), QString());
    const OpenResult opened = openDocument(path);
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    if (kind == u"text") {
        QCOMPARE(opened.source, source);
        QCOMPARE(opened.result.value_or(QStringLiteral("<none>")), result);
    } else if (kind == u"rtf") {
        QCOMPARE(opened.source, files::rtfDocumentText(source, result));
        QVERIFY(!opened.result.has_value());
    } else {
        QCOMPARE(opened.source,
                 QStringLiteral("Исходный текст:\r\n\r\nS\r\nline\r\n\r\nПеревод:\r\n\r\nR\r\n"));
        QVERIFY(!opened.result.has_value());
    }
}

void TestTextFiles::rtfSaveAndOpen() {
    QTemporaryDir dir;
    const QString source = sample();
    const QString result = QStringLiteral("Съешь же ещё\r\n\r\nэтих ü");
    const QString path = dir.filePath(QStringLiteral("Tavrolin.rtf"));
    QCOMPARE(saveDocument(path, 2, source, result), QString());
    QVERIFY(readFile(path).startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0"));
    const OpenResult opened = openDocument(path);
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    QCOMPARE(opened.source,
             QStringLiteral("Исходный текст:\r\n") + source + QStringLiteral("\r\nПеревод:\r\n") + result);
    QVERIFY(!opened.result.has_value());

    // The filter decides the layout, the name the reading: RTF saved as ".txt" opens as text.
    const QString txt = dir.filePath(QStringLiteral("Tavrolin.txt"));
    QCOMPARE(saveDocument(txt, 2, source, result), QString());
    const OpenResult asText = openDocument(txt);
    QVERIFY(asText.ok());
    QVERIFY(asText.source.startsWith(QStringLiteral("{\\rtf1")));
}

void TestTextFiles::defaultExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text filter adds .txt") << "/tmp/Tavrolin" << 1 << "/tmp/Tavrolin.txt";
    QTest::newRow("RTF filter adds .rtf") << "/tmp/Tavrolin" << 2 << "/tmp/Tavrolin.rtf";
    QTest::newRow("all files adds nothing") << "/tmp/Tavrolin" << 3 << "/tmp/Tavrolin";
    QTest::newRow("any extension is kept") << "/tmp/Tavrolin.txt" << 2 << "/tmp/Tavrolin.txt";
    QTest::newRow("unknown extension is kept") << "/tmp/a.b" << 1 << "/tmp/a.b";
    QTest::newRow("dot in the folder only") << "/tmp/x.d/Tavrolin" << 1 << "/tmp/x.d/Tavrolin.txt";
    QTest::newRow("trailing dot is an extension") << "/tmp/a." << 1 << "/tmp/a.";
    QTest::newRow("empty name") << "" << 1 << "";
}

void TestTextFiles::defaultExtension() {
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, expected);
    QCOMPARE(files::withDefaultExtension(name, filter), expected);
}

void TestTextFiles::filters() {
    QCOMPARE(files::fileNameFilters(),
             QStringList({QStringLiteral("Текстовые документы (*.txt)"),
                          QStringLiteral("Документ RTF (*.rtf)"), QStringLiteral("Все файлы (*)")}));
    // All files are all: a name without a dot too (~/notes).
    const QString all = files::fileNameFilters().constLast();
    const QString patterns = all.section(u'(', 1).chopped(1);
    for (const char* name : {"notes", "letter.txt", ".hidden", "a.b.c"})
        QVERIFY2(QDir::match(patterns.split(u' '), QString::fromLatin1(name)), name);
}

void TestTextFiles::saveReplacesTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    QVERIFY(writeFile(path, QByteArray(10000, 'x')));
    QCOMPARE(saveDocument(path, 1, u"a", u"b"), QString());
    QCOMPARE(readFile(path), files::translationTextBytes(u"a", u"b"));
}

void TestTextFiles::saveFailures_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("parent is a regular file") << "file/Tavrolin.txt";
    QTest::newRow("path is a folder") << "folder";
    QTest::newRow("folder does not exist") << "missing/Tavrolin.txt";
}

void TestTextFiles::saveFailures() {
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("file")), "keep"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("folder/inside")), "keep"));
    for (int filter : {1, 2}) {
        const QString error = saveDocument(dir.filePath(target), filter, u"a", u"b");
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(QDir::toNativeSeparators(dir.filePath(target))), qPrintable(error));
    }
    QCOMPARE(readFile(dir.filePath(QStringLiteral("file"))), QByteArray("keep"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("folder/inside"))), QByteArray("keep"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

void TestTextFiles::saveIntoReadOnlyFolder() {
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        QSKIP("running as root, where folder permissions do not stop writing");
#endif
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ro"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
    const QString path = folder + QStringLiteral("/Tavrolin.txt");
    QVERIFY(writeFile(path, "old content"));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString error = saveDocument(path, 1, u"new", u"text");
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(path), QByteArray("old content"));
}

void TestTextFiles::failedWriteKeepsTheOldFile() {
#ifdef Q_OS_UNIX
    // A file-size limit makes the write itself fail, for root too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tavrolin.txt"));
    QVERIFY(writeFile(path, "old content"));
    const QString big(200'000, u'ж');
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString errorText = saveDocument(path, 1, big, big);
    const QString errorRtf = saveDocument(path, 2, big, big);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!errorText.isEmpty());
    QVERIFY(!errorRtf.isEmpty());
    QCOMPARE(readFile(path), QByteArray("old content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Tavrolin.txt")});
#else
    QSKIP("needs a file-size limit");
#endif
}

void TestTextFiles::openRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing file") << "missing.txt" << QByteArray();
    QTest::newRow("folder") << "folder.txt" << QByteArray();
    QTest::newRow("binary .txt") << "program.txt"
                                 << QByteArray("\x7F"
                                               "ELF\x02\x01\x01\0\0\0\0\0",
                                               12);
    QTest::newRow("binary other file") << "program" << QByteArray("MZ\x90\0\x03\0\0\0", 8);
    QTest::newRow("NUL in the middle of text") << "a.txt" << QByteArray("Hello\0world", 11);
    QTest::newRow("UTF-32 is no UTF-16") << "u.txt" << QByteArray("\xFF\xFE\0\0a\0\0\0", 8);
    QTest::newRow("text named .rtf") << "a.rtf" << QByteArray("Just text\r\n");
}

void TestTextFiles::openRefusals() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name.startsWith(u"folder"))
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (!name.startsWith(u"missing"))
        QVERIFY(writeFile(path, bytes));
    const OpenResult opened = openDocument(path);
    QVERIFY(!opened.ok());
    QVERIFY2(opened.error.contains(QDir::toNativeSeparators(path)), qPrintable(opened.error));
    QVERIFY(opened.source.isEmpty());
    QVERIFY(!opened.result.has_value());
}

void TestTextFiles::openRefusesTooLargeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(files::maxDocumentBytes + 1)); // sparse: no disk space needed
    }
    const OpenResult opened = openDocument(path);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.kind, files::FileErrorKind::TooLarge);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.resize(files::maxDocumentBytes));
    f.close();
    // At the limit the file is read (and refused here only for its NUL bytes).
    const OpenResult atLimit = openDocument(path);
    QVERIFY(!atLimit.ok());
    QCOMPARE(atLimit.kind, files::FileErrorKind::NotText);
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
