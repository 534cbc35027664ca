#include "TempSettings.h"
#include "TestFiles.h"

#include "mainwindow/LiveConversion.h"
#include "mainwindow/frmMain.h"
#include "report/frmLog.h"
#include "run/LiveTables.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"
#include "text/Composition.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <memory>

using mainwindow::LiveConversion;
using widgets::TextBox;

Q_DECLARE_METATYPE(run::RunOutcome)

namespace {

const QString Finished = QStringLiteral("Завершено. Исх. симв: ");

// Every keystroke is checked against this: the conversion of the source box's whole text as
// it is at that moment, with the tables as stored.
QString converted(frmMain& w, const QString& source) {
    engine::EngineState engine;
    const run::LiveTables tables =
        run::loadLiveTables(w.cmbNa->currentText(), w.FullSymbFileName, w.NaTranslateLR, w.NaTranslateRL);
    return run::convertLive(source, tables, engine).endText;
}

// A text over LiveConversion::SyncLimit: whole conversions of it go to a worker.
QString bigSource(qsizetype characters) {
    const QString line = QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n");
    return line.repeated(characters / line.size() + 1);
}

QString storedSwitch() {
    return settings::GetRegString(settings::Company, settings::SectionApp, LiveConversion::SettingName,
                                  QStringLiteral("none"));
}

} // namespace

/// Conversion as you type in the main window.
class TestFrmMainLive : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offAtFirstRunAndNothingStored();
    void switchIsStoredAndRestored();

    void typingConverts_data();
    void typingConverts();
    void typingIntoManyLinesToABlock_data();
    void typingIntoManyLinesToABlock();
    void pasteConverts();
    void pastedLongWordWrapsAnywhereInTheResult();
    void directionChangeConverts();
    void selectionOnly_data();
    void selectionOnly();
    void emptiedSourceEmptiesResult();
    void commandsThatSetTheSource();
    void spacingModeCombines();
    void resultEditedByHandIsRedoneByTheNextChange();
    void f5KeepsItsMeaning();
    void tablesFollowTheirChanges();
    void swapKeepsBothTexts_data();
    void swapKeepsBothTexts();
    void statusCountsAsF5_data();
    void statusCountsAsF5();

    void largeSourceConvertsOffTheInterfaceThread();
    void tenMegabyteSourceTyping();
    void staleResultNeverShown();
    void keysTypedWhileTheResultGoesIn();
    void resultInFlightWhenTheWindowCloses_data();
    void resultInFlightWhenTheWindowCloses();
    void aLongPasteIsConvertedOnceItIsIn_data();
    void aLongPasteIsConvertedOnceItIsIn();

private:
    void makeWindow();
    void switchOn();
    /// Lets the queued update run, and fails unless the result box is up to date right after.
    void expectUpToDate(const char* what);
    void typeAndCheck(const QString& keys);
    /// Runs `action` once the result box is filling, between two of its slices.
    void whileFilling(const std::function<void()>& action);

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<frmMain> m_w;
    QList<widgets::MessageBox::Shown> m_messages;
};

void TestFrmMainLive::init() {
    m_settings = std::make_unique<TempSettings>();
    tables::SaveDefaultStandardTable();
    makeWindow();
}

void TestFrmMainLive::cleanup() {
    m_w.reset();
    widgets::MessageBox::recordInstead(nullptr);
    m_settings.reset();
}

void TestFrmMainLive::makeWindow() {
    m_messages.clear();
    widgets::MessageBox::recordInstead(&m_messages);
    m_w = std::make_unique<frmMain>();
    m_w->show();
    m_w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    m_w->srcText->setFocus();
}

void TestFrmMainLive::switchOn() {
    QVERIFY(!m_w->mnuLiveTrans->isChecked());
    m_w->mnuLiveTrans->trigger();
    QVERIFY(m_w->mnuLiveTrans->isChecked());
    QTRY_VERIFY(!m_w->liveConversion()->isPending());
    expectUpToDate("switching on");
}

void TestFrmMainLive::expectUpToDate(const char* what) {
    QCoreApplication::processEvents();
    QVERIFY2(!m_w->liveConversion()->isPending(), what);
    const QString source = m_w->srcText->text();
    if (source.isEmpty()) {
        QVERIFY2(m_w->endText->isEmpty(), what);
        return;
    }
    QCOMPARE(m_w->endText->text(), converted(*m_w, source));
    // Counted as F5 counts it: a decomposed letter is one character.
    const QString status = run::finishedStatus(text::composedCyrillic(source).size(),
                                               m_w->endText->textLength(), QTime(0, 0), QTime(0, 0));
    QCOMPARE(m_w->panelText(1).left(status.size() - 13), status.left(status.size() - 13));
}

void TestFrmMainLive::typeAndCheck(const QString& keys) {
    for (const QChar key : keys) {
        if (key == u'\n')
            QTest::keyClick(m_w->srcText, Qt::Key_Return);
        else if (key == u'\b')
            QTest::keyClick(m_w->srcText, Qt::Key_Backspace);
        else if (key.unicode() > 127) // a key of a Russian layout
            QTest::sendKeyEvent(QTest::Click, m_w->srcText, Qt::Key_unknown, QString(key), Qt::NoModifier);
        else
            QTest::keyClicks(m_w->srcText, QString(key));
        expectUpToDate(qPrintable(QStringLiteral("typing ") + key));
    }
}

// --- The switch ---

void TestFrmMainLive::offAtFirstRunAndNothingStored() {
    QVERIFY(m_w->mnuLiveTrans->isCheckable());
    QVERIFY(!m_w->mnuLiveTrans->isChecked());
    QVERIFY(m_w->mnuView->actions().contains(m_w->mnuLiveTrans));
    QCOMPARE(storedSwitch(), QStringLiteral("none"));
    QTest::keyClicks(m_w->srcText, QStringLiteral("abc"));
    QCoreApplication::processEvents();
    QVERIFY(m_w->endText->isEmpty());
}

void TestFrmMainLive::switchIsStoredAndRestored() {
    switchOn();
    QCOMPARE(storedSwitch(), QStringLiteral("1"));
    QVERIFY(!m_w->endText->isEmpty());

    makeWindow();
    QVERIFY(m_w->mnuLiveTrans->isChecked());
    // The sample text is converted at start-up; the status and Ctrl+B follow the filled box.
    QTRY_COMPARE(m_w->endText->text(), converted(*m_w, m_w->srcText->text()));
    QVERIFY(m_w->panelText(1).startsWith(Finished + QStringLiteral("62, кон. символов: 55 за ")));
    QVERIFY(m_w->mnuCopyRes->isEnabled());
    typeAndCheck(QStringLiteral("x"));

    m_w->mnuLiveTrans->trigger();
    QCOMPARE(storedSwitch(), QStringLiteral("0"));
    const QString before = m_w->endText->text();
    QTest::keyClicks(m_w->srcText, QStringLiteral("shch"));
    QCoreApplication::processEvents();
    QCOMPARE(m_w->endText->text(), before);

    makeWindow();
    QVERIFY(!m_w->mnuLiveTrans->isChecked());
}

// --- What changes the source ---

void TestFrmMainLive::typingConverts_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::newRow("at the end of the sample") << QString() << -1 << QStringLiteral("Shchuka\nZh'op");
    QTest::newRow("into an empty box") << QStringLiteral("") << 0 << QStringLiteral("Privet, kak dela?");
    // A step reaches ahead: s, then c, then h make one letter, and a backspace splits it again.
    QTest::newRow("digraph built and broken")
        << QStringLiteral("one\r\ntwo\r\nthree") << 5 << QStringLiteral("sch\b\b");
    QTest::newRow("line breaks typed and removed")
        << QStringLiteral("ab\r\ncd") << 1 << QStringLiteral("\n\n\b\bzh");
}

void TestFrmMainLive::typingConverts() {
    QFETCH(QString, initial);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    if (!initial.isNull())
        m_w->srcText->setText(initial);
    switchOn();
    QTextCursor c = m_w->srcText->textCursor();
    c.setPosition(caret < 0 ? m_w->srcText->document()->characterCount() - 1 : caret);
    m_w->srcText->setTextCursor(c);
    typeAndCheck(keys);
}

void TestFrmMainLive::typingIntoManyLinesToABlock_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("keys");
    // The boxes keep a text set whole as many lines to a block, and group the source's lines
    // and the result's (which are shorter) differently: line n is in another block in each.
    QTest::newRow("at a block's start: break, join across the block end")
        << QStringLiteral("block") << QStringLiteral("\n\b\bsch");
    QTest::newRow("in a block's middle") << QStringLiteral("middle") << QStringLiteral("shch\n\b\b\bzh");
    QTest::newRow("on the last line") << QStringLiteral("end") << QStringLiteral("\nja\b\b\b");
}

void TestFrmMainLive::typingIntoManyLinesToABlock() {
    QFETCH(QString, where);
    QFETCH(QString, keys);
    QString source;
    for (int i = 0; i < 5000; ++i)
        source += QStringLiteral("stroka %1 shchuka").arg(i) + QStringLiteral(" zh").repeated(i % 7) +
                  QStringLiteral("\r\n");
    m_w->srcText->setText(source);
    QVERIFY(m_w->srcText->document()->blockCount() > 10);
    QVERIFY(m_w->srcText->document()->blockCount() * 10 < m_w->srcText->lineCount());
    switchOn();
    QTextCursor c = m_w->srcText->textCursor();
    const QTextDocument& doc = *m_w->srcText->document();
    c.setPosition(where == u"block"    ? doc.findBlockByNumber(doc.blockCount() / 2).position()
                  : where == u"middle" ? m_w->srcText->lineStart(m_w->srcText->lineCount() / 3) + 3
                                       : doc.characterCount() - 1);
    m_w->srcText->setTextCursor(c);
    typeAndCheck(keys);
}

void TestFrmMainLive::pasteConverts() {
    m_w->srcText->setText(QStringLiteral("Dobryj den'\r\nvsem"));
    switchOn();
    QTextCursor c = m_w->srcText->textCursor();
    c.setPosition(6);
    m_w->srcText->setTextCursor(c);
    QGuiApplication::clipboard()->setText(QStringLiteral("sch\r\nZhuk\r\n"));
    QTest::keyClick(m_w->srcText, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_w->srcText->text(), QStringLiteral("Dobryjsch\r\nZhuk\r\n den'\r\nvsem"));
    expectUpToDate("paste");
    QCOMPARE(m_w->endText->text(), QStringLiteral("Добрыйщ\r\nЖук\r\n день\r\nвсем"));
}

void TestFrmMainLive::pastedLongWordWrapsAnywhereInTheResult() {
    switchOn();
    QCOMPARE(m_w->endText->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Breaking a very long word at word boundaries takes time that grows with its square.
    QGuiApplication::clipboard()->setText(QStringLiteral("ab").repeated(TextBox::LongWordLength));
    m_w->srcText->moveCursor(QTextCursor::End);
    QTest::keyClick(m_w->srcText, Qt::Key_V, Qt::ControlModifier);
    expectUpToDate("long word pasted");
    QCOMPARE(m_w->endText->wordWrapMode(), QTextOption::WrapAnywhere);
}

void TestFrmMainLive::directionChangeConverts() {
    m_w->srcText->setText(QStringLiteral("Привет, Щука"));
    switchOn();
    QCOMPARE(m_w->endText->text(), QStringLiteral("Привет, Щука"));
    m_w->cmbNa->setCurrentText(m_w->NaTranslateRL);
    expectUpToDate("direction changed");
    QCOMPARE(m_w->endText->text(), QStringLiteral("Privet, SCHuka"));
    typeAndCheck(QStringLiteral("жЖ"));
}

void TestFrmMainLive::selectionOnly_data() {
    QTest::addColumn<bool>("transSelect");
    QTest::newRow("selection-only on") << true;
    QTest::newRow("selection-only off") << false;
}

void TestFrmMainLive::selectionOnly() {
    QFETCH(bool, transSelect);
    if (!transSelect)
        m_w->mnuTransSelect->trigger();
    m_w->srcText->setText(QStringLiteral("ja tebja\r\nljublju"));
    switchOn();
    QTextCursor c = m_w->srcText->textCursor();
    c.setPosition(3);
    c.setPosition(12, QTextCursor::KeepAnchor);
    m_w->srcText->setTextCursor(c);
    QCoreApplication::processEvents();
    const QString whole = converted(*m_w, m_w->srcText->text());
    const QString part = converted(*m_w, m_w->srcText->selectedText());
    QCOMPARE(part, QStringLiteral("тебя\r\nлю"));
    QCOMPARE(m_w->endText->text(), transSelect ? part : whole);
    QCOMPARE(m_w->panelText(1).startsWith(Finished + QString::number(transSelect ? 10 : 17)), true);

    // Switching selection-only while text is selected follows at once, as the next F5 would.
    m_w->mnuTransSelect->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(m_w->endText->text(), transSelect ? whole : part);
    m_w->mnuTransSelect->trigger();
    QCoreApplication::processEvents();

    // Typing replaces the selection: the selection is gone, the whole text is converted.
    QTest::keyClicks(m_w->srcText, QStringLiteral("sch"));
    expectUpToDate("typed over the selection");
    QCOMPARE(m_w->srcText->text(), QStringLiteral("ja schblju"));
}

void TestFrmMainLive::emptiedSourceEmptiesResult() {
    m_w->srcText->setText(QStringLiteral("ab"));
    switchOn();
    m_w->srcText->moveCursor(QTextCursor::End);
    typeAndCheck(QStringLiteral("\b\b"));
    QCOMPARE(m_w->srcText->text(), QString());
    QVERIFY(m_w->endText->isEmpty());
    QCOMPARE(m_w->panelText(1), QStringLiteral("Исходн. текст: 0 симв. Кон. текст: 0 симв."));
    typeAndCheck(QStringLiteral("ju"));
}

void TestFrmMainLive::commandsThatSetTheSource() {
    switchOn();
    m_w->newFile();
    QCoreApplication::processEvents();
    QVERIFY(m_w->endText->isEmpty());
    QCOMPARE(m_w->panelText(1), QString());

    // Open sets both boxes; the result box then follows the source that was opened.
    m_w->hooks.openFile = [this] {
        m_w->srcText->setText(QStringLiteral("Zhuk"));
        m_w->endText->setText(QStringLiteral("a stored translation"));
    };
    m_w->mnuOpenFile->trigger();
    expectUpToDate("open");
    QCOMPARE(m_w->endText->text(), QStringLiteral("Жук"));

    m_w->cmbNa->setCurrentText(m_w->NaTranslateRL);
    expectUpToDate("the direction turned");
    QCOMPARE(m_w->endText->text(), QStringLiteral("Zhuk"));

    // A dropped text is an edit like any other.
    QMimeData mime;
    mime.setText(QStringLiteral("ёж"));
    QWidget* target = m_w->srcText->viewport();
    const QPoint at = m_w->srcText->cursorRect(m_w->srcText->textCursor()).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(m_w->srcText->text().contains(QStringLiteral("ёж")));
    expectUpToDate("drop");
}

void TestFrmMainLive::spacingModeCombines() {
    switchOn();
    m_w->ToolbButton(7)->trigger();
    m_w->srcText->setText(QString());
    expectUpToDate("emptied in spacing mode");
    QCOMPARE(m_w->srcText->text(), QStringLiteral(" "));
    m_w->srcText->moveCursor(QTextCursor::End);
    typeAndCheck(QStringLiteral("ab"));
    QCOMPARE(m_w->srcText->text(), QStringLiteral(" a b "));
    QCOMPARE(m_w->endText->text(), QStringLiteral(" а б "));
}

void TestFrmMainLive::resultEditedByHandIsRedoneByTheNextChange() {
    m_w->srcText->setText(QStringLiteral("kot\r\npjos"));
    switchOn();
    m_w->endText->setFocus();
    m_w->endText->moveCursor(QTextCursor::End);
    QTest::keyClick(m_w->endText, Qt::Key_Return);
    QTest::keyClicks(m_w->endText, QStringLiteral("note"));
    QCoreApplication::processEvents();
    QCOMPARE(m_w->endText->text(), QStringLiteral("кот\r\nпёс\r\nnote")); // kept until the source changes
    m_w->srcText->setFocus();
    m_w->srcText->moveCursor(QTextCursor::Start);
    typeAndCheck(QStringLiteral("u"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("укот\r\nпёс"));
    typeAndCheck(QStringLiteral("zh"));
}

void TestFrmMainLive::f5KeepsItsMeaning() {
    switchOn();
    const QString live = m_w->endText->text();
    m_w->mnuShowLog->trigger();
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    QTest::keyClick(m_w->srcText, Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QVERIFY(m_w->logWindow() && m_w->logWindow()->isVisible());
    QCOMPARE(m_w->endText->text(), live);
    QVERIFY(m_w->panelText(1).startsWith(Finished));
    // And the result goes on following the source after the run.
    m_w->srcText->moveCursor(QTextCursor::End);
    typeAndCheck(QStringLiteral("Ja"));
}

void TestFrmMainLive::swapKeepsBothTexts_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("reverse");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Latin to Cyrillic") << run::NaTranslateLR << run::NaTranslateRL << QStringLiteral("xerox");
    QTest::newRow("Cyrillic to Latin")
        << run::NaTranslateRL << run::NaTranslateLR << QStringLiteral("ксерокс");
    QTest::newRow("a table") << QStringLiteral("Test") << QStringLiteral("Test <-") << QStringLiteral("ab");
    QTest::newRow("a table's reverse entry")
        << QStringLiteral("Test <-") << QStringLiteral("Test") << QStringLiteral("12");
}

// F8 turns the direction round with the texts: the result box goes on holding the conversion of
// the source, nothing is converted again, and a second F8 gives back what was there.
void TestFrmMainLive::swapKeepsBothTexts() {
    QFETCH(QString, direction);
    QFETCH(QString, reverse);
    QFETCH(QString, typed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Symbols.ini"));
    QVERIFY(testfiles::writeFile(path, "LNG Test\r\nTra=1\r\nTrb=2\r\n"));
    m_w->FullSymbFileName = path;
    m_w->cmbNa->addItem(QStringLiteral("Test"));
    m_w->cmbNa->addItem(QStringLiteral("Test <-"));
    m_w->cmbNa->setCurrentText(direction);
    m_w->srcText->setText(QString());
    switchOn();
    typeAndCheck(typed);
    const QString result = m_w->endText->text();
    QVERIFY(!result.isEmpty() && result != typed);

    QTest::keyClick(m_w->srcText, Qt::Key_F8);
    QCoreApplication::processEvents();
    QTRY_VERIFY(!m_w->liveConversion()->isPending());
    QCOMPARE(m_w->srcText->text(), result);
    QCOMPARE(m_w->endText->text(), typed);
    QCOMPARE(m_w->cmbNa->currentText(), reverse);

    QTest::keyClick(m_w->srcText, Qt::Key_F8);
    QCoreApplication::processEvents();
    QTRY_VERIFY(!m_w->liveConversion()->isPending());
    QCOMPARE(m_w->srcText->text(), typed);
    QCOMPARE(m_w->endText->text(), result);
    QCOMPARE(m_w->cmbNa->currentText(), direction);
    // And typing goes on converting.
    m_w->srcText->moveCursor(QTextCursor::End);
    typeAndCheck(typed.left(1));
}

void TestFrmMainLive::statusCountsAsF5_data() {
    QTest::addColumn<bool>("typed");
    QTest::newRow("set, then switched on") << false;
    QTest::newRow("typed with the switch on") << true;
}

// A decomposed letter (И and U+0306) is one character for F5's count: the live status says the same.
void TestFrmMainLive::statusCountsAsF5() {
    QFETCH(bool, typed);
    const QString text = QStringLiteral("И\u0306ошкар-Ола\r\nИ\u0306");
    m_w->cmbNa->setCurrentText(m_w->NaTranslateRL);
    if (typed) {
        m_w->srcText->setText(QString());
        switchOn();
        for (const QChar key : text) {
            if (key == u'\r')
                continue;
            if (key == u'\n')
                QTest::keyClick(m_w->srcText, Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, m_w->srcText, Qt::Key_unknown, QString(key),
                                    Qt::NoModifier);
            QCoreApplication::processEvents();
        }
    } else {
        m_w->srcText->setText(text);
        switchOn();
    }
    QCOMPARE(m_w->srcText->text(), text);
    QTRY_VERIFY(!m_w->liveConversion()->isPending());
    const QString live = m_w->panelText(1);
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    QTest::keyClick(m_w->srcText, Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    const QString f5 = m_w->panelText(1);
    QCOMPARE(live.left(live.indexOf(QStringLiteral(" за "))), f5.left(f5.indexOf(QStringLiteral(" за "))));
    QVERIFY(f5.startsWith(Finished + QStringLiteral("13, ")));
}

void TestFrmMainLive::tablesFollowTheirChanges() {
    m_w->srcText->setText(QStringLiteral("ja"));
    switchOn();
    QCOMPARE(m_w->endText->text(), QStringLiteral("я"));

    // The standard table: its editor writes it to the store when it is closed.
    m_w->hooks.standartSymbols = [] {
        engine::StandardTable t = engine::defaultStandardTable();
        t[30] = QStringLiteral("ya"); // я: "ja" is now й and а
        tables::SaveStandardTable(t);
    };
    m_w->mnuStandartSymbols->trigger();
    expectUpToDate("standard table edited");
    QCOMPARE(m_w->endText->text(), QStringLiteral("йа"));

    // The tables file: the result follows when the file changes, as the next F5 reads it anew.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Symbols.ini"));
    auto write = [&path](const QByteArray& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write("LNG Test\r\nTrj=1\r\nTra=2\r\n");
    m_w->FullSymbFileName = path;
    m_w->cmbNa->addItem(QStringLiteral("Test"));
    m_w->cmbNa->setCurrentText(QStringLiteral("Test"));
    expectUpToDate("additional table chosen");
    QCOMPARE(m_w->endText->text(), QStringLiteral("12"));
    write("LNG Test\r\nTrj=3\r\nTra=4\r\n");
    QTRY_COMPARE(m_w->endText->text(), QStringLiteral("34"));
}

// --- Large sources ---

void TestFrmMainLive::largeSourceConvertsOffTheInterfaceThread() {
    switchOn();
    const QString big = bigSource(LiveConversion::SyncLimit + 1000);
    QElapsedTimer t;
    t.start();
    m_w->srcText->setText(big);
    QCoreApplication::processEvents();
    // The window goes on at once; the result comes after the pause, from a worker.
    QVERIFY(m_w->liveConversion()->isPending());
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->liveConversion()->isPending(), 30000);
    qInfo("%lld-character source set to result shown: %lld ms", static_cast<long long>(big.size()),
          static_cast<long long>(t.elapsed()));
    expectUpToDate("large source");
    m_w->srcText->moveCursor(QTextCursor::End);
    typeAndCheck(QStringLiteral("Schi\n"));
}

void TestFrmMainLive::tenMegabyteSourceTyping() {
    switchOn();
    const QString big = bigSource(10 << 20);
    QElapsedTimer shown;
    shown.start();
    m_w->srcText->setText(big);
    const qint64 setting = shown.elapsed();
    QCoreApplication::processEvents();
    QVERIFY(m_w->liveConversion()->isPending());
    // How long the window goes without handling its events while the whole result is made.
    QElapsedTimer beat;
    beat.start();
    qint64 longestGap = 0;
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, this, [&] { longestGap = std::max(longestGap, beat.restart()); });
    heartbeat.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->liveConversion()->isPending(), 60000);
    heartbeat.stop();
    qInfo("10 MB source: set in the box %lld ms, whole result shown %lld ms later; longest the window "
          "went without handling events meanwhile: %lld ms",
          static_cast<long long>(setting), static_cast<long long>(shown.elapsed() - setting),
          static_cast<long long>(std::max(longestGap, beat.elapsed())));
    QCOMPARE(m_w->endText->textLength(), converted(*m_w, big).size());

    // Each keystroke converts its own line at once, wherever it is typed.
    const QString keys = QStringLiteral("Shch\nju\b");
    QElapsedTimer t;
    qint64 slowest = 0;
    for (const int where : {0, int(m_w->srcText->document()->characterCount() / 2), -1}) {
        QTextCursor c = m_w->srcText->textCursor();
        c.setPosition(where < 0 ? m_w->srcText->document()->characterCount() - 1 : where);
        m_w->srcText->setTextCursor(c);
        for (const QChar key : keys) {
            t.restart();
            if (key == u'\n')
                QTest::keyClick(m_w->srcText, Qt::Key_Return);
            else if (key == u'\b')
                QTest::keyClick(m_w->srcText, Qt::Key_Backspace);
            else
                QTest::keyClicks(m_w->srcText, QString(key));
            QCoreApplication::processEvents();
            m_w->endText->viewport()->repaint();
            slowest = std::max(slowest, t.nsecsElapsed());
            QVERIFY(!m_w->liveConversion()->isPending());
            // The line of the caret, in both boxes.
            const qsizetype line = m_w->srcText->lineAt(m_w->srcText->textCursor().position());
            QCOMPARE(m_w->endText->lineCount(), m_w->srcText->lineCount());
            const QString srcLine = m_w->srcText->linesText(line, line);
            QCOMPARE(m_w->endText->linesText(line, line), converted(*m_w, srcLine));
        }
    }
    qInfo("10 MB source: slowest keystroke to painted result %.2f ms", double(slowest) / 1e6);
    expectUpToDate("after typing into 10 MB");
}

void TestFrmMainLive::staleResultNeverShown() {
    switchOn();
    m_w->srcText->setText(bigSource(10 << 20));
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->liveConversion()->isPending(), 60000);

    // Whatever the live conversion puts into the result box is the conversion of the source as
    // it stands at that moment: a worker's result of an older source never gets there.
    int shown = 0;
    QString failure;
    connect(m_w->liveConversion(), &LiveConversion::updated, this, [this, &shown, &failure] {
        ++shown;
        if (failure.isEmpty() && m_w->endText->text() != converted(*m_w, m_w->srcText->text()))
            failure = QStringLiteral("update %1 shows a result of another source").arg(shown);
    });
    m_w->srcText->moveCursor(QTextCursor::End);
    const QStringList directions = {m_w->NaTranslateRL, m_w->NaTranslateLR};
    for (int round = 0; round < 6; ++round) {
        // A new direction needs the whole text converted again: a worker takes it after the
        // pause; a key typed while it runs makes its result stale.
        m_w->cmbNa->setCurrentText(directions[round % 2]);
        QCoreApplication::processEvents();
        QVERIFY(m_w->liveConversion()->isPending());
        QTest::qWait(LiveConversion::IdleMs + round * 10);
        QTest::keyClicks(m_w->srcText, QStringLiteral("j"));
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->liveConversion()->isPending(), 60000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(shown >= 1);
    expectUpToDate("after the last worker");
}

void TestFrmMainLive::whileFilling(const std::function<void()>& action) {
    // At the first turn of the event loop that finds the result box filling: a poll from the
    // test could come only after the last slice.
    bool done = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!m_w->endText->filling())
            return;
        watch.stop();
        done = true;
        action();
    });
    watch.start();
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
}

void TestFrmMainLive::keysTypedWhileTheResultGoesIn() {
    switchOn();
    m_w->srcText->setText(bigSource(10 << 20));
    // Typed while the worker's result goes in, a slice at a time: the lines typed into are
    // converted once it is all in, and nothing shown in between claims to be up to date.
    int shown = 0;
    connect(m_w->liveConversion(), &LiveConversion::updated, this, [&shown] { ++shown; });
    bool stillFilling = false;
    bool pending = false;
    whileFilling([&] {
        m_w->srcText->moveCursor(QTextCursor::Start);
        QTest::keyClicks(m_w->srcText, QStringLiteral("Zh"));
        QTest::keyClick(m_w->srcText, Qt::Key_Return);
        m_w->srcText->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_w->srcText, QStringLiteral("sch"));
        stillFilling = m_w->endText->filling();
        pending = m_w->liveConversion()->isPending();
    });
    QVERIFY(stillFilling);
    QVERIFY(pending);
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->liveConversion()->isPending(), 60000);
    QCOMPARE(shown, 1);
    expectUpToDate("typed while the result went in");
    QVERIFY(m_w->endText->text().startsWith(QStringLiteral("Ж\r\nСъешь")));
    QVERIFY(m_w->endText->text().endsWith(QStringLiteral("\r\nщ")));
    // And the next key converts only its line again.
    typeAndCheck(QStringLiteral("a"));
}

void TestFrmMainLive::resultInFlightWhenTheWindowCloses_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("being converted") << QStringLiteral("converting");
    QTest::newRow("converted, not yet taken up") << QStringLiteral("queued");
    QTest::newRow("going into the box") << QStringLiteral("filling");
}

void TestFrmMainLive::resultInFlightWhenTheWindowCloses() {
    // Nothing of a result still on its way is left behind (the sanitizer build checks for leaks).
    QFETCH(QString, when);
    switchOn();
    m_w->srcText->setText(bigSource(10 << 20));
    QPointer<LiveConversion> live = m_w->liveConversion();
    if (when == u"filling") {
        whileFilling([this] { m_w.reset(); });
    } else {
        QTest::qWait(LiveConversion::IdleMs + 20);
        QVERIFY(live->isPending());
        if (when == u"queued")
            QVERIFY(live->waitForWorker(60000));
        m_w.reset();
    }
    QVERIFY(live.isNull());
    QCoreApplication::processEvents();
}

void TestFrmMainLive::aLongPasteIsConvertedOnceItIsIn_data() {
    QTest::addColumn<bool>("live");
    QTest::newRow("as you type") << true;
    QTest::newRow("by F5 given while it goes in") << false;
}

// A paste that goes in over several turns of the event loop: what is converted is all of it,
// never the part in so far.
void TestFrmMainLive::aLongPasteIsConvertedOnceItIsIn() {
    QFETCH(bool, live);
    m_w->srcText->setText(QStringLiteral("Dobryj den'\r\nvsem"));
    if (live)
        switchOn();
    QTextCursor c = m_w->srcText->textCursor();
    c.setPosition(6);
    m_w->srcText->setTextCursor(c);
    QGuiApplication::clipboard()->setText(bigSource(3 * LiveConversion::SyncLimit));
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    QTest::keyClick(m_w->srcText, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(m_w->srcText->pasting());
    if (!live)
        QTest::keyClick(m_w->srcText, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->srcText->pasting(), 30000);
    // A run given meanwhile keeps the box read-only until its end.
    QCOMPARE(m_w->srcText->isReadOnly(), m_w->NowTranslate == 1);
    if (live) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->liveConversion()->isPending(), 60000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(finished.at(0).at(0).value<run::RunOutcome>(), run::RunOutcome::Finished);
    }
    const QString source = m_w->srcText->text();
    QVERIFY(source.startsWith(QStringLiteral("DobryjS`esh'")));
    QVERIFY(source.endsWith(QStringLiteral(" den'\r\nvsem")));
    QCOMPARE(m_w->endText->text(), converted(*m_w, source));
    QGuiApplication::clipboard()->clear();
}

QTEST_MAIN(TestFrmMainLive)
#include "tst_frmmainlive.moc"
