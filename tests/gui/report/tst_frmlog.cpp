#include "report/frmLog.h"
#include "widgets/LargeTextView.h"

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace Qt::StringLiterals;
using widgets::LargeTextView;

class TestFrmLog : public QObject {
    Q_OBJECT

private slots:
    void indexLines_data();
    void indexLines();
    void keyboardSelectionAndCopy();
    void selectAllCopiesEverything();
    void mouseDragSelects();
    void oneViewWhateverTheSize();
    void linesWrapAtTheViewsWidth();
    void contextMenuAsQtsTextBoxes();
    void closingDiscardsWindow();
    void hugeReportStaysCheap();
    void screenReaderReadsTheReport();
};

void TestFrmLog::indexLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("starts");
    QTest::newRow("empty text is one empty line") << QString() << QList<qsizetype>{0};
    QTest::newRow("CR LF lines") << u"ab\r\ncde\r\nf"_s << QList<qsizetype>{0, 4, 9};
    QTest::newRow("final line break opens an empty last line") << u"a\r\n"_s << QList<qsizetype>{0, 3};
    QTest::newRow("lone LF") << u"x\nyy"_s << QList<qsizetype>{0, 2};
}

void TestFrmLog::indexLines() {
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, starts);
    const LargeTextView::Lines lines = LargeTextView::indexLines(text);
    QCOMPARE(QList<qsizetype>(lines.starts.begin(), lines.starts.end()), starts);
}

void TestFrmLog::keyboardSelectionAndCopy() {
    LargeTextView view;
    view.resize(300, 200);
    view.setText(u"first\r\nsecond\r\nthird"_s);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Down);                   // to the start of "second"
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier); // select "second"
    QCOMPARE(view.selectedText(), u"second"_s);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier); // over the line break
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(view.selectedText(), u"second\r\nt"_s);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"second\r\nt"_s);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view.cursorPosition(), 0);
    QVERIFY(!view.hasSelection());
}

void TestFrmLog::selectAllCopiesEverything() {
    LargeTextView view;
    view.setText(u"a\r\nb\r\n"_s);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"a\r\nb\r\n"_s);
}

void TestFrmLog::mouseDragSelects() {
    LargeTextView view;
    view.resize(300, 200);
    view.setText(u"abcdef\r\nghijkl"_s);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int lh = view.fontMetrics().lineSpacing();
    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(1, lh / 2));
    const int secondLine = lh + lh / 2; // the middle of the second line
    QMouseEvent move(QEvent::MouseMove, QPointF(250, secondLine), vp->mapToGlobal(QPointF(250, secondLine)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(250, secondLine));
    QCOMPARE(view.selectedText(), u"abcdef\r\nghijkl"_s);
}

void TestFrmLog::oneViewWhateverTheSize() {
    frmLog log;
    QCOMPARE(log.windowTitle(), u"Отчет о переводе"_s);
    QCOMPARE(log.size(), QSize(305, 290));
    LargeTextView* view = log.txtLog();
    QCOMPARE(view->objectName(), u"txtLog"_s);
    QCOMPARE(view->geometry(), QRect(0, 0, 305, 289));
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    log.setReport(frmLog::prepareReport(u"Отчет о переводе!\r\nНачало: 10:00:00\r\n"_s));
    QCOMPARE(log.txtLog(), view);
    QCOMPARE(view->lineCount(), 3);
    const QString large = u"a = а      -  OK\r\n"_s.repeated(100'000);
    log.setReport(frmLog::prepareReport(large));
    QCOMPARE(log.txtLog(), view);
    QCOMPARE(view->lineCount(), 100'001);
    QCOMPARE(log.text(), large);
    QCOMPARE(log.findChildren<QWidget*>(u"txtLog"_s).size(), 1);
}

// A line longer than the view is wide goes on in the rows below it; nothing is out of sight to
// the right.
void TestFrmLog::linesWrapAtTheViewsWidth() {
    LargeTextView view;
    view.resize(200, 200);
    const QString longLine = u"word "_s.repeated(60);
    view.setText(longLine + u"\r\nnext"_s);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int lh = view.fontMetrics().lineSpacing();
    // The second row still belongs to the first line.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, lh + lh / 2));
    QVERIFY(view.cursorPosition() > 5);
    QVERIFY(view.cursorPosition() < longLine.size());
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
    // The end of the text can be scrolled to: its last line is shown below the wrapped rows.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view.cursorPosition(), longLine.size() + 6);
    QCOMPARE(view.firstVisibleLine(), 0);
}

// The same words as the read-only text box Qt gives (Russian with Qt's Russian translations,
// which the program installs for a Russian user).
void TestFrmLog::contextMenuAsQtsTextBoxes() {
    QTranslator russian;
    QVERIFY(russian.load(u"qtbase_ru"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&russian);
    QPlainTextEdit box;
    box.setReadOnly(true);
    box.setPlainText(u"abc"_s);
    box.selectAll();
    std::unique_ptr<QMenu> expected(box.createStandardContextMenu());
    LargeTextView view;
    view.setText(u"abc"_s);
    view.selectAll();
    std::unique_ptr<QMenu> menu(view.createContextMenu());
    QCoreApplication::removeTranslator(&russian);
    QStringList texts;
    QStringList expectedTexts;
    for (const QAction* a : menu->actions())
        texts << a->text();
    for (const QAction* a : expected->actions())
        expectedTexts << a->text();
    QCOMPARE(texts, expectedTexts);
    QVERIFY(texts.first().startsWith(u"&Копировать"_s));
}

void TestFrmLog::closingDiscardsWindow() {
    QPointer<frmLog> log = new frmLog;
    log->show();
    log->close();
    QTRY_VERIFY(log.isNull());
}

// Prints the cost of showing a report of 150 million characters; asserts only that it works.
void TestFrmLog::hugeReportStaysCheap() {
    QString huge = u"Sch = Щ      -  OK\r\n"_s.repeated(7'500'000);
    QElapsedTimer t;
    t.start();
    frmLog::Report report = frmLog::prepareReport(std::move(huge));
    const qint64 indexMs = t.restart();
    frmLog log;
    log.setReport(std::move(report));
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    auto* view = qobject_cast<LargeTextView*>(log.txtLog());
    QVERIFY(view);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->viewport()->repaint();
    qInfo("index %lld ms, set, show and scroll to the end %lld ms, %lld lines",
          static_cast<long long>(indexMs), static_cast<long long>(t.elapsed()),
          static_cast<long long>(view->lineCount()));
    QCOMPARE(view->lineCount(), 7'500'001);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(view->selectedText(), u"Sch = Щ      -  OK\r\n"_s);
}

// The report as a screen reader gets it, through the view's text interface: the text, read by
// the line and the word, the caret and the selection, both ways.
void TestFrmLog::screenReaderReadsTheReport() {
    frmLog log;
    log.setReport(frmLog::prepareReport(u"Отчет о переводе!\r\nab cd\r\nlast"_s));
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(log.txtLog());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().multiLine);
    QVERIFY(accessible->state().selectableText);
    QCOMPARE(accessible->text(QAccessible::Name), u"Отчет о переводе"_s);
    QCOMPARE(accessible->text(QAccessible::Value), log.text());
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    QVERIFY(!accessible->editableTextInterface());
    QCOMPARE(text->characterCount(), int(log.text().size()));
    QCOMPARE(text->text(19, 24), u"ab cd"_s);

    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(21, QAccessible::LineBoundary, &start, &end), u"ab cd\r\n"_s);
    QCOMPARE(std::pair(start, end), std::pair(19, 26));
    QCOMPARE(text->textBeforeOffset(21, QAccessible::LineBoundary, &start, &end), u"Отчет о переводе!\r\n"_s);
    QCOMPARE(text->textAfterOffset(21, QAccessible::LineBoundary, &start, &end), u"last"_s);
    QCOMPARE(std::pair(start, end), std::pair(26, 30));
    QCOMPARE(text->textAfterOffset(27, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(text->textAtOffset(23, QAccessible::WordBoundary, &start, &end), u"cd"_s);
    QCOMPARE(std::pair(start, end), std::pair(22, 24));
    QCOMPARE(text->textAtOffset(6, QAccessible::CharBoundary, &start, &end), u"о"_s);

    // Where a character is shown, and back.
    const QRect shown = text->characterRect(21);
    QVERIFY(!shown.isEmpty());
    QVERIFY(QRect(log.txtLog()->mapToGlobal(QPoint(0, 0)), log.txtLog()->size()).contains(shown));
    QVERIFY(shown.left() > text->characterRect(19).left());
    QVERIFY(shown.top() > text->characterRect(0).top());
    QCOMPARE(text->offsetAtPoint(QPoint(shown.left() + 1, shown.center().y())), 21);

    // The selection made through the interface is the view's, and the view's is the interface's.
    text->setSelection(0, 19, 21);
    QCOMPARE(log.txtLog()->selectedText(), u"ab"_s);
    QCOMPARE(text->cursorPosition(), 21);
    log.txtLog()->setFocus();
    QTest::keyClick(log.txtLog(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(19, 22));
    QCOMPARE(text->cursorPosition(), 22);
    text->setCursorPosition(27);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(log.txtLog()->cursorPosition(), 27);

    // A new report: the interface reads it, the caret at its start.
    log.setReport(frmLog::prepareReport(u"new"_s));
    QCOMPARE(text->characterCount(), 3);
    QCOMPARE(text->cursorPosition(), 0);
}

QTEST_MAIN(TestFrmLog)
#include "tst_frmlog.moc"
