#include "EncodingFixtures.h"
#include "TempSettings.h"

#include "files/TextDocuments.h"
#include "files/TranslationText.h"
#include "mainwindow/FileCommands.h"
#include "settings/Reg.h"
#include "text/LineEnds.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

Q_DECLARE_METATYPE(files::FileErrorKind)

using mainwindow::FileDialogAnswer;
using mainwindow::FileDialogRequest;

class TestFileCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openPresetsAndRemembers();
    void openFillsTheBoxes();
    void openReadsWhatTheFileHolds_data();
    void openReadsWhatTheFileHolds();
    void openRefusesBadFilesAndKeepsTheBoxes_data();
    void openRefusesBadFilesAndKeepsTheBoxes();
    void cancelChangesNothing();
    void initialFolders_data();
    void initialFolders();
    void saveAsPresetsAndWrites();
    void saveAsAddsTheFiltersExtension_data();
    void saveAsAddsTheFiltersExtension();
    void failedSaveKeepsTheOldFileAndSaysSo();
    void fileCommandsStoreNothing();
    void windowTexts_data();
    void windowTexts();
    void saveAsOntoAFullDeviceSaysWhy();
    void saveAsOntoAFifoWithoutReaderDoesNotWait();
    void fontGoesToBothBoxesAndIsPreselected();
    void cancelledFontChangesNothing();

private:
    void answerWith(const QString& path, int filter, bool accepted = true);
    QString writeFile(const QString& name, const QByteArray& bytes);

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    widgets::TextBox* m_src = nullptr;
    widgets::TextBox* m_end = nullptr;
    QLabel* m_label = nullptr;
    std::unique_ptr<mainwindow::FileCommands> m_files;
    QList<FileDialogRequest> m_requests;
    FileDialogAnswer m_answer;
    QList<widgets::MessageBox::Shown> m_errors;
};

void TestFileCommands::init() {
    m_settings = std::make_unique<TempSettings>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_window = std::make_unique<QWidget>();
    m_src = new widgets::TextBox(m_window.get());
    m_end = new widgets::TextBox(m_window.get());
    m_label = new QLabel(QStringLiteral("Направление:"), m_window.get());
    m_errors.clear();
    widgets::MessageBox::recordInstead(&m_errors);
    m_requests.clear();
    m_files = std::make_unique<mainwindow::FileCommands>(m_window.get(), *m_src, *m_end);
    m_files->fileDialog = [this](QWidget*, const FileDialogRequest& r) {
        m_requests << r;
        return m_answer;
    };
}

void TestFileCommands::cleanup() {
    widgets::MessageBox::recordInstead(nullptr);
    m_files.reset();
    m_window.reset();
    m_dir.reset();
    m_settings.reset();
}

void TestFileCommands::answerWith(const QString& path, int filter, bool accepted) {
    m_answer = {accepted, path, filter};
}

QString TestFileCommands::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write a fixture");
    return path;
}

void TestFileCommands::openPresetsAndRemembers() {
    const QString rtf = writeFile(QStringLiteral("letter.rtf"), "{\\rtf1\\ansi Hello}");
    answerWith(rtf, 2);
    m_files->open();
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].save, false);
    QCOMPARE(m_requests[0].title, QStringLiteral("Открытие перевода..."));
    QCOMPARE(m_requests[0].filters, files::fileNameFilters());
    QCOMPARE(m_requests[0].filterIndex, 1);
    QVERIFY(m_requests[0].fileName.isEmpty());

    // The next open dialog starts with the name and filter chosen last; the save dialog with the
    // filter chosen last and always "Tavrolin.txt".
    m_files->open();
    QCOMPARE(m_requests[1].fileName, QStringLiteral("letter.rtf"));
    QCOMPARE(m_requests[1].filterIndex, 2);
    answerWith(QString(), 1, false);
    m_files->saveAs();
    QCOMPARE(m_requests[2].fileName, QStringLiteral("Tavrolin.txt"));
    QCOMPARE(m_requests[2].filterIndex, 2);
}

void TestFileCommands::openFillsTheBoxes() {
    const QString saved = m_dir->filePath(QStringLiteral("saved.TXT"));
    QVERIFY(files::saveDocument(saved, 1, u"a\r\n\r\nb, \"c\"", u"а\r\nб").has_value());
    answerWith(saved, 1);
    m_files->open();
    QCOMPARE(m_src->text(), QStringLiteral("a\r\n\r\nb, \"c\""));
    QCOMPARE(m_end->text(), QStringLiteral("а\r\nб"));

    // RTF and other files replace the source only.
    m_end->setText(QStringLiteral("kept"));
    answerWith(writeFile(QStringLiteral("other.dat"), "one\ntwo"), 3);
    m_files->open();
    QCOMPARE(m_src->text(), QStringLiteral("one\r\ntwo"));
    QCOMPARE(m_end->text(), QStringLiteral("kept"));
    QVERIFY(m_errors.isEmpty());
}

void TestFileCommands::openReadsWhatTheFileHolds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    for (const encodingfixtures::Fixture& f : encodingfixtures::fixtures(false))
        for (const char* name : {"in.txt", "in.lat"})
            QTest::addRow("%s, %s", qPrintable(f.name), name)
                << QString::fromLatin1(name) << f.bytes << f.text;
}

void TestFileCommands::openReadsWhatTheFileHolds() {
    // The encoding decided on the bytes, whatever their length: the boxes show what the file holds.
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    answerWith(writeFile(name, bytes), 3);
    m_files->open();
    QVERIFY(m_errors.isEmpty());
    QVERIFY(m_src->text() == text::withCrLfLineBreaks(text));
}

void TestFileCommands::openRefusesBadFilesAndKeepsTheBoxes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("binary") << "image.txt" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("missing") << "" << QByteArray();
    QTest::newRow("not RTF") << "fake.rtf" << QByteArray("plain text");
}

void TestFileCommands::openRefusesBadFilesAndKeepsTheBoxes() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    m_src->setText(QStringLiteral("source"));
    m_end->setText(QStringLiteral("result"));
    answerWith(name.isEmpty() ? m_dir->filePath(QStringLiteral("gone.txt")) : writeFile(name, bytes), 1);
    m_files->open();
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_errors.at(0).icon, QMessageBox::Warning);
    QCOMPARE(m_src->text(), QStringLiteral("source"));
    QCOMPARE(m_end->text(), QStringLiteral("result"));
}

void TestFileCommands::cancelChangesNothing() {
    m_src->setText(QStringLiteral("source"));
    answerWith(QString(), 1, false);
    m_files->open();
    m_files->saveAs();
    QCOMPARE(m_src->text(), QStringLiteral("source"));
    QVERIFY(m_errors.isEmpty());
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void TestFileCommands::initialFolders_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("used");
    QTest::newRow("existing folder") << "" << true;
    QTest::newRow("No") << "No" << false;
    QTest::newRow("missing folder") << "/nonexistent/folder" << false;
}

void TestFileCommands::initialFolders() {
    QFETCH(QString, stored);
    QFETCH(bool, used);
    const QString folder = stored.isEmpty() ? m_dir->path() : stored;
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("OpenDir"), folder);
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("SaveDir"), folder);
    answerWith(QString(), 1, false);
    m_files->open();
    m_files->saveAs();
    QCOMPARE(m_requests[0].folder, used ? folder : QString());
    QCOMPARE(m_requests[1].folder, used ? folder : QString());
}

void TestFileCommands::saveAsPresetsAndWrites() {
    m_src->setText(QStringLiteral("S`esh' eschjo\r\n"));
    m_end->setText(QString());
    const QString path = m_dir->filePath(QStringLiteral("out.txt"));
    answerWith(path, 1);
    m_files->saveAs();
    QCOMPARE(m_requests[0].save, true);
    QCOMPARE(m_requests[0].title, QStringLiteral("Сохранение перевода..."));
    QCOMPARE(m_requests[0].fileName, QStringLiteral("Tavrolin.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), files::translationTextBytes(u"S`esh' eschjo\r\n", u""));
}

void TestFileCommands::saveAsAddsTheFiltersExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("text filter") << "letter" << 1 << "letter.txt";
    QTest::newRow("RTF filter") << "letter" << 2 << "letter.rtf";
    QTest::newRow("all files") << "letter" << 3 << "letter";
    QTest::newRow("name with an extension") << "letter.doc" << 2 << "letter.doc";
}

void TestFileCommands::saveAsAddsTheFiltersExtension() {
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, written);
    m_src->setText(QStringLiteral("S"));
    m_end->setText(QStringLiteral("R"));
    answerWith(m_dir->filePath(name), filter);
    m_files->saveAs();
    QVERIFY(QFile::exists(m_dir->filePath(written)));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1);
}

void TestFileCommands::failedSaveKeepsTheOldFileAndSaysSo() {
    // A file in place of the folder: the save cannot succeed, even for root.
    const QString blocker = writeFile(QStringLiteral("blocker"), "old");
    m_src->setText(QStringLiteral("new text"));
    answerWith(blocker + QStringLiteral("/out.txt"), 1);
    m_files->saveAs();
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_errors.at(0).icon, QMessageBox::Warning);
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
}

void TestFileCommands::fileCommandsStoreNothing() {
    settings::SaveRegString(settings::Company, settings::SectionApp, QStringLiteral("OpenDir"),
                            m_dir->path());
    const QSettings before(QSettings::NativeFormat, QSettings::UserScope, settings::Company,
                           settings::SectionApp);
    const QStringList keys = before.allKeys();
    answerWith(writeFile(QStringLiteral("a.txt"), "x"), 1);
    m_files->open();
    answerWith(m_dir->filePath(QStringLiteral("b.txt")), 1);
    m_files->saveAs();
    const QSettings after(QSettings::NativeFormat, QSettings::UserScope, settings::Company,
                          settings::SectionApp);
    QCOMPARE(after.allKeys(), keys);
    QCOMPARE(after.value(QStringLiteral("OpenDir")).toString(), m_dir->path());
}

void TestFileCommands::windowTexts_data() {
    QTest::addColumn<files::FileErrorKind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");
    using K = files::FileErrorKind;
    QTest::newRow("missing") << K::Missing << ""
                             << "Файл «/a/b.txt» не найден.";
    QTest::newRow("no file") << K::NotAFile << ""
                             << "«/a/b.txt» — не файл.";
    QTest::newRow("too large") << K::TooLarge << ""
                               << "Файл «/a/b.txt» слишком велик: открыть можно файл не больше 64 МБ.";
    QTest::newRow("cannot open") << K::CannotOpen << "Permission denied"
                                 << "Не удалось открыть файл «/a/b.txt»: Permission denied";
    QTest::newRow("cannot read") << K::CannotRead << "Input/output error"
                                 << "Не удалось прочитать файл «/a/b.txt»: Input/output error";
    QTest::newRow("not text") << K::NotText << ""
                              << "Файл «/a/b.txt» не является текстовым файлом.";
    QTest::newRow("not RTF") << K::NotRtf << ""
                             << "Файл «/a/b.txt» не является документом RTF.";
    QTest::newRow("cannot write") << K::CannotWrite << "No space left on device"
                                  << "Не удалось сохранить файл «/a/b.txt»: No space left on device";
}

void TestFileCommands::windowTexts() {
    QFETCH(files::FileErrorKind, kind);
    QFETCH(QString, reason);
    QFETCH(QString, text);
    const QString path = QStringLiteral("/a/b.txt");
    QCOMPARE(mainwindow::fileErrorText(files::FileError{kind, path, reason}),
             text.replace(path, QDir::toNativeSeparators(path)));
}

void TestFileCommands::saveAsOntoAFullDeviceSaysWhy() {
#ifdef Q_OS_LINUX
    // A full device of the test's own (the node of /dev/full), so that a fault replaces it, not /dev/full.
    const QString device = m_dir->filePath(QStringLiteral("full.dev"));
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        QSKIP("cannot make device nodes here (needs root)");
    m_src->setText(QStringLiteral("text"));
    answerWith(device, 1);
    m_files->saveAs();
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_errors[0].text, QStringLiteral("Не удалось сохранить файл «%1»: No space left on device")
                                   .arg(QDir::toNativeSeparators(device)));
    QCOMPARE(m_errors[0].icon, QMessageBox::Warning);
    QVERIFY(QFileInfo(device).exists() && !QFileInfo(device).isFile());
#else
    QSKIP("needs a full device");
#endif
}

void TestFileCommands::saveAsOntoAFifoWithoutReaderDoesNotWait() {
#ifdef Q_OS_UNIX
    const QString fifo = m_dir->filePath(QStringLiteral("fifo.pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    answerWith(fifo, 1);
    m_files->saveAs();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors[0].text.contains(QDir::toNativeSeparators(fifo)), qPrintable(m_errors[0].text));
    QVERIFY2(m_errors[0].text.contains(qt_error_string(ENXIO)), qPrintable(m_errors[0].text));
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
#else
    QSKIP("Unix FIFOs");
#endif
}

void TestFileCommands::fontGoesToBothBoxesAndIsPreselected() {
    const QFont labelFont = m_label->font();
    QList<QFont> offered;
    QStringList titles;
    QFont chosen(QStringLiteral("DejaVu Serif"), 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    chosen.setStrikeOut(true);
    chosen.setUnderline(true);
    m_files->fontDialog = [&](QWidget*, const QString& title, QFont& font) {
        titles << title;
        offered << font;
        font = chosen;
        return true;
    };
    m_files->chooseFont();
    QCOMPARE(titles.value(0), QStringLiteral("Выбор шрифта"));
    QCOMPARE(offered[0].family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(offered[0].pointSizeF(), 8.0);
    for (QWidget* box : {static_cast<QWidget*>(m_src), static_cast<QWidget*>(m_end)}) {
        QCOMPARE(box->font().family(), chosen.family());
        QCOMPARE(box->font().pointSizeF(), 14.0);
        QVERIFY(box->font().bold() && box->font().italic() && box->font().strikeOut() &&
                box->font().underline());
    }
    QCOMPARE(m_label->font(), labelFont);
    m_files->chooseFont();
    QCOMPARE(offered[1].family(), chosen.family());
    QVERIFY(offered[1].bold());
}

void TestFileCommands::cancelledFontChangesNothing() {
    const QFont before = m_src->font();
    m_files->fontDialog = [](QWidget*, const QString&, QFont& font) {
        font = QFont(QStringLiteral("DejaVu Serif"), 20);
        return false;
    };
    m_files->chooseFont();
    QCOMPARE(m_src->font(), before);
    QCOMPARE(m_end->font(), before);
    QCOMPARE(m_files->dialogFont().family(), QStringLiteral("MS Sans Serif"));
}

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
