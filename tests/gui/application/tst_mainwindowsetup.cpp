#include "TempSettings.h"

#include "application/MainWindowSetup.h"
#include "application/frmAbout.h"
#include "mainwindow/frmMain.h"
#include "platform/Platform.h"

#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

/// The main window as the program builds it: load step, tables, captions, about window.
class TestMainWindowSetup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadListsTheTablesAfterTheFixedEntries();
    void missingTablesFileIsCreatedAndSaid();
    void captionsAreNeverEmpty();
    void aboutIsModalWithItsTexts();
    void closingUnloadsTheOtherWindows();
    void droppedFileOpensDroppedTextInserts();
    void filesOfTheCommandLine_data();
    void filesOfTheCommandLine();
    void opensTheFilesItIsGiven_data();
    void opensTheFilesItIsGiven();
    void everyControlHasAnAccessibleName();

private:
    void writeSymbols(const QByteArray& bytes);
    frmMain* window();

    std::unique_ptr<TempSettings> m_settings;
    QString m_symbols;
    QPointer<frmMain> m_w;
    QStringList messages() const;
    QList<widgets::MessageBox::Shown> m_shown;
};

void TestMainWindowSetup::init() {
    m_settings = std::make_unique<TempSettings>();
    m_symbols = platform::symbolsFilePathIn(platform::programFolder());
    QFile::remove(m_symbols);
    m_shown.clear();
    widgets::MessageBox::recordInstead(&m_shown);
}

QStringList TestMainWindowSetup::messages() const {
    QStringList texts;
    for (const widgets::MessageBox::Shown& box : m_shown)
        texts << box.text;
    return texts;
}

void TestMainWindowSetup::cleanup() {
    widgets::MessageBox::recordInstead(nullptr);
    delete m_w;
    QFile::remove(m_symbols);
    m_settings.reset();
}

void TestMainWindowSetup::writeSymbols(const QByteArray& bytes) {
    QFile f(m_symbols);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

frmMain* TestMainWindowSetup::window() {
    m_w = application::createMainWindow();
    m_w->load();
    return m_w;
}

void TestMainWindowSetup::loadListsTheTablesAfterTheFixedEntries() {
    writeSymbols("LNG Alpha\r\nTrsh=\xd1\x88\r\nLNG Beta\r\nTrs=z\r\n");
    frmMain* w = window();
    QStringList entries;
    for (int i = 0; i < w->cmbNa->count(); ++i)
        entries << w->cmbNa->itemText(i);
    QCOMPARE(entries, (QStringList{QStringLiteral("Латиница - Русский"), QStringLiteral("Русский - Латиница"),
                                   QStringLiteral("Alpha"), QStringLiteral("Alpha <-"),
                                   QStringLiteral("Beta"), QStringLiteral("Beta <-")}));
    QCOMPARE(w->cmbNa->currentText(), QStringLiteral("Латиница - Русский"));
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(w->FullSymbFileName, m_symbols);
    QVERIFY(!w->mnuCopyRes->isEnabled());
}

void TestMainWindowSetup::missingTablesFileIsCreatedAndSaid() {
    frmMain* w = window();
    QCOMPARE(messages(), QStringList{QStringLiteral("Файл Symbols.ini не найден, создан пустой файл")});
    QCOMPARE(m_shown.at(0).icon, QMessageBox::NoIcon);
    QVERIFY(QFile::exists(m_symbols));
    QCOMPARE(QFileInfo(m_symbols).size(), 0);
    QCOMPARE(w->cmbNa->count(), 2);
}

void TestMainWindowSetup::captionsAreNeverEmpty() {
    writeSymbols("");
    frmMain* w = window();
    // The tests run with an English locale.
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrolin"));
    QCOMPARE(w->Label1->text(), QStringLiteral("Direction:"));
    for (QMenu* menu : {w->mnuFile, w->mnuTranslate, w->mnuTablesSymbols, w->mnuView, w->mnuQwest}) {
        QVERIFY(!menu->title().isEmpty());
        for (QAction* item : menu->actions())
            QVERIFY2(item->isSeparator() || !item->text().isEmpty(), qPrintable(item->objectName()));
    }
    QCOMPARE(w->panelText(5), QStringLiteral("Off"));
    QCOMPARE(w->panelText(6), QStringLiteral("Off"));
}

void TestMainWindowSetup::aboutIsModalWithItsTexts() {
    writeSymbols("");
    frmMain* w = window();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QString seen;
    bool modal = false;
    for (int opening = 0; opening < 2; ++opening) {
        // With the window as context, a check still waiting dies with it, not in a later test.
        QTimer::singleShot(0, w, [&] {
            auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
            QVERIFY(about);
            modal = about->isModal();
            seen = about->Label->text() + u'|' + about->Text2->text() + u'|' + about->Text1->text();
            about->Command1->click();
        });
        QTest::keyClick(w, Qt::Key_F1);
        QVERIFY(modal);
        QVERIFY2(seen.startsWith(QStringLiteral("This programm is not to USA|Kestrovar soft")),
                 qPrintable(seen));
    }
}

void TestMainWindowSetup::closingUnloadsTheOtherWindows() {
    writeSymbols("");
    frmMain* w = window();
    w->show();
    QPointer<frmAbout> about = w->findChild<frmAbout*>();
    QVERIFY(about);
    w->close();
    QVERIFY(!about);
}

namespace {

void drop(QWidget* box, QMimeData* mime) {
    QWidget* target = static_cast<QAbstractScrollArea*>(box)->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

} // namespace

void TestMainWindowSetup::droppedFileOpensDroppedTextInserts() {
    writeSymbols("");
    frmMain* w = window();
    w->show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Privet\r\n");
    f.close();

    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(path)});
    files->setText(path);
    drop(w->srcText, files);
    QCOMPARE(w->srcText->text(), QStringLiteral("Privet\r\n"));
    QCOMPARE(w->endText->text(), QString());
    delete files;

    w->srcText->setText(QString());
    auto* text = new QMimeData;
    text->setText(QStringLiteral("ja"));
    drop(w->srcText, text);
    QCOMPARE(w->srcText->text(), QStringLiteral("ja"));
    delete text;
}

void TestMainWindowSetup::filesOfTheCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    const QString here = QDir::currentPath() + u'/';
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("absolute, as a file manager gives them")
        << QStringList{QStringLiteral("/home/u/notes"), QStringLiteral("/tmp/a b.rtf")}
        << QStringList{QStringLiteral("/home/u/notes"), QStringLiteral("/tmp/a b.rtf")};
    QTest::newRow("relative to the current folder")
        << QStringList{QStringLiteral("letter.txt")} << QStringList{here + QStringLiteral("letter.txt")};
    QTest::newRow("options are no files")
        << QStringList{QStringLiteral("--unknown"), QStringLiteral("-x"), QStringLiteral("/a")}
        << QStringList{QStringLiteral("/a")};
    QTest::newRow("after --, every argument is a file")
        << QStringList{QStringLiteral("--"), QStringLiteral("-odd")}
        << QStringList{here + QStringLiteral("-odd")};
}

void TestMainWindowSetup::filesOfTheCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QCOMPARE(application::filesOfCommandLine(arguments), files);
}

void TestMainWindowSetup::opensTheFilesItIsGiven_data() {
    QTest::addColumn<QStringList>("files"); ///< in the test's folder
    QTest::addColumn<QString>("source");    ///< the source box after, or null: as it was
    QTest::addColumn<QString>("says");      ///< in the one message shown, or null: none
    QTest::newRow("one file without a dot in its name")
        << QStringList{QStringLiteral("notes")} << QStringLiteral("Privet\r\n") << QString();
    QTest::newRow("the first opens, the others are named")
        << QStringList{QStringLiteral("notes"), QStringLiteral("other.txt"), QStringLiteral("third")}
        << QStringLiteral("Privet\r\n") << QStringLiteral("other.txt\", \"@third\".");
    QTest::newRow("many: five named, the rest counted")
        << QStringList{QStringLiteral("notes"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4"),     QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}
        << QStringLiteral("Privet\r\n") << QStringLiteral("@4\", \"@5\", и ещё 2.");
    QTest::newRow("a missing file is said as Open says it")
        << QStringList{QStringLiteral("missing")} << QString() << QStringLiteral("missing");
}

// The files given open as Open opens them: the first into the source box.
void TestMainWindowSetup::opensTheFilesItIsGiven() {
    QFETCH(QStringList, files);
    QFETCH(QString, source);
    QFETCH(QString, says);
    writeSymbols("");
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("notes")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Privet\r\n");
    f.close();
    for (QString& file : files)
        file = dir.filePath(file);
    m_w = application::createMainWindow(files);
    m_w->load();
    const QString before = m_w->srcText->text();
    m_w->show();
    if (!source.isNull())
        QTRY_COMPARE(m_w->srcText->text(), source);
    if (!says.isNull()) {
        QTRY_COMPARE(m_shown.size(), 1);
        const QString expected = says.replace(u'@', QDir::toNativeSeparators(dir.path() + u'/'));
        QVERIFY2(m_shown.constFirst().text.contains(expected), qPrintable(messages().join(u'|')));
    } else {
        QTest::qWait(50);
        QVERIFY2(m_shown.isEmpty(), qPrintable(messages().join(u'|')));
    }
    if (source.isNull())
        QCOMPARE(m_w->srcText->text(), before);
}

void TestMainWindowSetup::everyControlHasAnAccessibleName() {
    writeSymbols("");
    frmMain* w = window();
    for (QWidget* control : {static_cast<QWidget*>(w->srcText), static_cast<QWidget*>(w->endText),
                             static_cast<QWidget*>(w->cmbNa), static_cast<QWidget*>(w->Label1)})
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    QCOMPARE(w->srcText->accessibleName(), QStringLiteral("Sourse text"));
    QCOMPARE(w->cmbNa->accessibleName(), QStringLiteral("Направление перевода"));
}

QTEST_MAIN(TestMainWindowSetup)
#include "tst_mainwindowsetup.moc"
